#pragma once

// Internal to the anim module, shared by the animator's own sources only: how
// an animator ties a clip's curves to the properties they drive, and the
// per-frame blend of those curves into one pose. Code outside the module uses
// Animator.h.

#include <cstddef>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {

// A curve resolved against the animated object: where its value goes.
struct Animator::Binding {
  std::size_t curve = 0;
  Ref<GameObject> object;
  Ref<Component> component;    // empty for the Transform pseudo-component
  int transformProperty = -1;  // 0 localPosition, 1 localRotation (Euler), 2 localScale; -1 a component field
  const FieldInfo* field = nullptr;
  int channel = -1;  // one channel of the property, or -1 for all of them
  int channels = 1;  // channels of the property
};

struct Animator::ClipBindings {
  const AnimationClip* clip = nullptr;
  std::vector<Binding> list;  // room for every curve is made when the controller is bound
  bool resolved = false;      // the curves' targets looked up (at the clip's first play)
};

// The value of one property this frame, weighted over the clips that key it.
struct Animator::Sampled {
  const Object* target = nullptr;  // the component, or the object for Transform properties
  const Binding* binding = nullptr;
  float sum[4] = {0, 0, 0, 0};
  float weight[4] = {0, 0, 0, 0};
};

}  // namespace lh
