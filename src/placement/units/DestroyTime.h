#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

// Removes its scene object deadTime game seconds after the object first
// becomes active, whether or not this component is enabled: short-lived
// objects (a stuck arrow) that must go even if nothing else runs on them.
class DestroyTime : public lh::Component {
 public:
  float deadTime = 0;  // game seconds; 0 removes the object at the end of the frame it appeared in

  void Awake() override;

  static void Describe(lh::TypeBuilder<DestroyTime>& t);
};
