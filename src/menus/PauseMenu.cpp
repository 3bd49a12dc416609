#include "menus/PauseMenu.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "menus/BackKey.h"
#include "menus/BackToMenu.h"
#include "menus/Settings.h"

void PauseMenu::Describe(lh::TypeBuilder<PauseMenu>& t) {
  t.Name("PauseMenu");
  t.Field<&PauseMenu::panel>("panel");
  t.Field<&PauseMenu::backToMenu>("backToMenu");
  t.Field<&PauseMenu::pauseKey>("pauseKey");
  t.State<&PauseMenu::paused>("paused");
  t.State<&PauseMenu::settingsOpen>("settingsOpen");
  t.State<&PauseMenu::speed>("speed");
  t.Method<&PauseMenu::pause>("pause");
  t.Method<&PauseMenu::resume>("resume");
  t.Method<&PauseMenu::toggle>("toggle");
  t.Method<&PauseMenu::openSettings>("openSettings");
  t.Method<&PauseMenu::menu>("menu");
  t.Method<&PauseMenu::restart>("restart");
}

void PauseMenu::Start() {
  showPanel(false);
  settings = world().FindObjectOfType<Settings>();
  if (Settings* s = settings.Get())
    settingsClosedToken = s->OnSettingsMenuClosed.Subscribe([this] { settingsClosed(); });
}

void PauseMenu::OnDestroy() {
  if (Settings* s = settings.Get()) s->OnSettingsMenuClosed.Unsubscribe(settingsClosedToken);
}

void PauseMenu::Update() {
  if (pauseKey.empty()) return;
  lh::Input* input = lh::Input::Find(world());
  if (!input || !input->GetKeyDown(pauseKey)) return;
  if (CloseOpenDropdown(world())) return;  // the list on top goes first
  toggle();
}

void PauseMenu::pause() {
  const BackToMenu* home = backToMenu.Get();
  if (paused || leaving || (home && home->Leaving())) return;  // a running fade to the menu is not stopped
  speed = world().time().timeScale;
  world().SetTimeScale(0);
  paused = true;
  showPanel(true);
}

void PauseMenu::resume() {
  if (!paused) return;
  // This must come before the lines below: the closing event can reach settingsClosed, which stops
  // time and shows the panel while paused is still true. Hiding the panel and restoring the speed
  // afterwards undo that.
  if (settingsOpen)
    if (Settings* s = settings.Get()) s->closeSettingsMenu();
  paused = false;
  settingsOpen = false;
  showPanel(false);
  world().SetTimeScale(speed);
}

void PauseMenu::toggle() {
  if (settingsOpen) {
    if (Settings* s = settings.Get()) s->back();
    return;
  }
  if (paused)
    resume();
  else
    pause();
}

void PauseMenu::openSettings() {
  Settings* s = settings.Get();
  if (!paused || settingsOpen || !s) return;
  settingsOpen = true;
  showPanel(false);  // one panel at a time: the settings menu takes its place
  s->openSettingsMenu();
}

void PauseMenu::settingsClosed() {
  // Ignores a closing of the settings menu that was not opened from here.
  if (!settingsOpen) return;
  settingsOpen = false;
  // The settings menu's close starts game time again; the game stays paused
  // until the player resumes from the panel.
  if (paused) {
    world().SetTimeScale(0);
    showPanel(true);
  }
}

void PauseMenu::menu() {
  BackToMenu* home = backToMenu.Get();
  if (!paused || !home || home->Leaving()) return;
  paused = false;
  showPanel(false);
  world().SetTimeScale(1);  // the fade and its wait run on game time
  home->back();
}

void PauseMenu::restart() {
  const BackToMenu* home = backToMenu.Get();
  if (!paused || leaving || (home && home->Leaving())) return;
  leaving = true;
  if (settingsOpen)
    if (Settings* s = settings.Get()) s->closeSettingsMenu();
  paused = false;
  settingsOpen = false;
  showPanel(false);
  world().SetTimeScale(1);  // the level comes back playable, whatever speed it was paused at
  lh::AssetDatabase::Of(world()).ReloadActiveScene(world());
}

void PauseMenu::showPanel(bool shown) {
  if (lh::GameObject* p = panel.Get()) p->SetActive(shown);
}
