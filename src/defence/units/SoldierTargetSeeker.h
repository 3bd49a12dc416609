#pragma once

#include "defence/units/TargetSeeker.h"

namespace Game::Scripts {

// The nearest living candidate; ties go to the earlier one in the list.
class SoldierTargetSeeker : public TargetSeeker {
 public:
  Health* GetTarget(std::span<lh::GameObject* const> potentialTargets) override;

  static void Describe(lh::TypeBuilder<SoldierTargetSeeker>& t);
};

}  // namespace Game::Scripts
