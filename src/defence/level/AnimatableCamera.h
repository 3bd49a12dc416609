#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class Animator;
}

namespace Game::Scripts {

// The defence camera rig. The level manager gives three cues; each only sets
// the animator's integer "State" (the framings and moves are the
// controller's). A cue is given again even when the value is already set.
class AnimatableCamera : public lh::Component {
 public:
  static constexpr int LEVEL_LOAD_STATE = 0;    // a newly loaded level, tactic phase
  static constexpr int BATTLE_START_STATE = 1;  // the battle
  static constexpr int LEVEL_END_STATE = 2;     // victory or defeat
  static int State();                           // the animator's identifier of "State"

  lh::Ref<lh::Animator> animator;  // has the integer parameter "State"

  void OnLevelLoad();
  void OnBattleStart();
  void OnLevelEnd();

  static void Describe(lh::TypeBuilder<AnimatableCamera>& t);

 private:
  void SetState(int value);
};

}  // namespace Game::Scripts
