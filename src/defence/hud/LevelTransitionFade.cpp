/*
 * Shows a fade picture when either HUD button event fires and hides it once a different level is
 * current. OnButtonPressed records the level of that moment, and Update compares against it each
 * frame while waiting is set.
 */
#include "defence/hud/LevelTransitionFade.h"

#include "defence/hud/UIManager.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "engine/core/World.h"

namespace Game::Scripts::UI {

void LevelTransitionFade::Describe(lh::TypeBuilder<LevelTransitionFade>& t) {
  t.Name("LevelTransitionFade");
  t.Field<&LevelTransitionFade::element>("element");
  t.Field<&LevelTransitionFade::uiManager>("uiManager");
  t.State<&LevelTransitionFade::waiting>("waiting");
}

void LevelTransitionFade::Start() {
  levelManager = world().FindObjectOfType<LevelManager>();
  if (UIManager* ui = uiManager.Get()) {
    restartToken = ui->OnRestartButtonClick.Subscribe([this] { OnButtonPressed(); });
    nextLevelToken = ui->OnNextLevelButtonClick.Subscribe([this] { OnButtonPressed(); });
  }
}

void LevelTransitionFade::OnDestroy() {
  if (UIManager* ui = uiManager.Get()) {
    ui->OnRestartButtonClick.Unsubscribe(restartToken);
    ui->OnNextLevelButtonClick.Unsubscribe(nextLevelToken);
  }
}

void LevelTransitionFade::OnButtonPressed() {
  LevelManager* manager = levelManager.Get();
  // Null when there is no manager or no level yet; the first level to appear then ends the wait.
  levelAtPress = manager ? manager->CurrentLevel() : nullptr;
  waiting = true;
  if (auto* e = element.Get()) e->Show(true);
}

void LevelTransitionFade::Update() {
  if (!waiting) return;
  LevelManager* manager = levelManager.Get();
  Level* current = manager ? manager->CurrentLevel() : nullptr;
  // Having no current level counts as still waiting, so a gap between the old level and the new
  // one keeps the fade up.
  if (!current || current == levelAtPress.Get()) return;
  waiting = false;
  levelAtPress = nullptr;
  if (auto* e = element.Get()) e->Hide(true);
}

}  // namespace Game::Scripts::UI
