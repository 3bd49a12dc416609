#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace lh {

class Collider;
class GameObject;
class Transform;
class World;
struct Time;

// Something attached to a scene object. The world calls its hooks at fixed
// moments of the frame:
//   Awake      once, when the object is first active (at once on instantiate
//              or add, enabled or not)
//   OnEnable   each time it becomes enabled on an active object
//   Start      once, before its first FixedUpdate or Update, never inside the
//              call that created it
//   FixedUpdate, Update, LateUpdate   while enabled on an active object
//   OnDisable  each time it stops being enabled on an active object
//   OnDestroy  once, when it is destroyed (only if it was awoken)
// Only types that override Update, LateUpdate or FixedUpdate are visited in
// those phases.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;  // the world the object lives in; templates have none
  bool InWorld() const;
  const Time& time() const;

  const TypeInfo& Type() const { return *type_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }

  // Starts a routine owned by this component: it runs at once up to its first
  // wait, then is resumed by the world; it ends early, without its remaining
  // steps, when this component is destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  template <typename T>
  T* GetComponent() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // What is wrong with the component's authored values taken together, once
  // its object's own values are loaded (its tag, its components' fields; not
  // yet its references to other objects): one "/field: message" per problem,
  // the place relative to the component's block. The loader rejects the file
  // with each, in the game as in --check-assets. Empty when sound.
  virtual std::vector<std::string> Problems() const { return {}; }

 private:
  friend class GameObject;
  friend class World;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;         // Awake has run
  bool started_ = false;        // Start has run
  bool startQueued_ = false;    // waiting in the world's start queue
  bool destroyQueued_ = false;  // Destroy was called; goes at the end of the frame
};

}  // namespace lh
