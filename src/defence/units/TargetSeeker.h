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

  // Whether health may be attacked at all: it has hit points left, its object
  // is active (not asleep in a pool) and its unit has not started its death
  // sequence (a unit its owner kills keeps its hit points while it dies).
  // Seekers choose only among these, and units drop a held target that is not.
  static bool IsAttackable(const Health& health);

  static void Describe(lh::TypeBuilder<TargetSeeker>& t);
};

}  // namespace Game::Scripts
