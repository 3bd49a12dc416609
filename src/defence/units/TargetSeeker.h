#pragma once

#include <span>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace lh {
class GameObject;
}

namespace Game::Scripts {

class Health;

// Chooses what a fighting unit attacks. The unit collects every active object
// carrying its attack tag and asks the seeker on its own object; the seeker
// measures from its own object's position. Candidates without a Health are
// passed over.
class TargetSeeker : public lh::Component {
 public:
  // The Health to attack among potentialTargets (in the order the scene
  // search returned them), or null.
  virtual Health* GetTarget(std::span<lh::GameObject* const> potentialTargets) = 0;

  static void Describe(lh::TypeBuilder<TargetSeeker>& t);
};

}  // namespace Game::Scripts
