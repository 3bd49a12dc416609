#include "defence/level/AnimatableCamera.h"

#include "engine/anim/Animator.h"

namespace Game::Scripts {

int AnimatableCamera::State() {
  static const int id = lh::Animator::StringToHash("State");
  return id;
}

void AnimatableCamera::OnLevelLoad() { SetState(LEVEL_LOAD_STATE); }
void AnimatableCamera::OnBattleStart() { SetState(BATTLE_START_STATE); }
void AnimatableCamera::OnLevelEnd() { SetState(LEVEL_END_STATE); }

void AnimatableCamera::SetState(int value) {
  if (lh::Animator* a = animator.Get()) a->SetInteger(State(), value);
}

void AnimatableCamera::Describe(lh::TypeBuilder<AnimatableCamera>& t) {
  t.Name("AnimatableCamera");
  t.Field<&AnimatableCamera::animator>("animator", lh::kRequired);
}

}  // namespace Game::Scripts
