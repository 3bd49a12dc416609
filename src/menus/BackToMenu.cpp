/*
 * Leads the home button and the back key into one routine that triggers the fade, waits and loads
 * the first scene.
 */
#include "menus/BackToMenu.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {
// Real seconds between the fade's start and the load: the way home works
// with game time stopped too.
constexpr double kFadeSeconds = 0.5;
}

void BackToMenu::Describe(lh::TypeBuilder<BackToMenu>& t) {
  t.Name("BackToMenu");
  t.Field<&BackToMenu::transition>("transition");
  t.Field<&BackToMenu::backKey>("backKey");
  t.State<&BackToMenu::leaving>("leaving");
  t.Method<&BackToMenu::back>("back");
}

void BackToMenu::Update() {
  if (backKey.empty() || leaving) return;
  lh::Input* input = lh::Input::Find(world());
  if (input && input->GetKeyDown(backKey)) back();
}

void BackToMenu::back() {
  if (leaving) return;
  StartRoutine(toMenu());
}

lh::Routine BackToMenu::toMenu() {
  // Set before the wait and not cleared here, so further presses cannot start a second load.
  leaving = true;
  // Without an animator the wait and the load still happen.
  if (lh::Animator* a = transition.Get()) a->SetTrigger("fade");
  co_await lh::WaitRealSeconds(kFadeSeconds);
  lh::AssetDatabase::Of(world()).LoadScene(world(), 0);
}
