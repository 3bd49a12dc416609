#pragma once

#include <vector>

#include "defence/units/TargetSeeker.h"
#include "engine/core/Ref.h"

namespace Game::Scripts {

class King;

// The nearest living candidate other than the king, unless the king is at
// least as near and that candidate lies outside toleranceRadius: then the king.
// A king that is not among the candidates (its object does not carry the
// enemies' attack tag) is no candidate at all: the nearest living other one is
// chosen, and a warning says once that the scene's king cannot be attacked.
class EnemyTargetSeeker : public TargetSeeker {
 public:
  float toleranceRadius = 0;  // a non-king candidate this near keeps priority over the king

  void Awake() override;  // makes room in the scratch list
  void Start() override;  // looks up the scene's king
  Health* GetTarget(std::span<lh::GameObject* const> potentialTargets) override;

  static void Describe(lh::TypeBuilder<EnemyTargetSeeker>& t);

 private:
  lh::Ref<King> king;              // the first King of the scene at Start; may be none
  std::vector<float> distances;    // scratch: squared distances, index for index; kept between calls
  bool warnedKingMissing = false;  // the untagged-king warning was given
};

}  // namespace Game::Scripts
