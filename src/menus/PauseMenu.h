#pragma once

#include <string>

#include "common/Event.h"
#include "engine/core/Reflect.h"

class BackToMenu;
class Settings;

// The pause panel of a level, placement or defence: its HUD's pause button
// (wired to pause) or pauseKey ("escape") pauses the game and shows the panel
// of Resume, Restart, Settings and Menu. The key pressed again closes what is
// open on top first, an open dropdown list, then the settings menu, and only
// then resumes. Pausing stops game time and remembers the
// speed the game ran at (the speed dropdown's choice); resuming gives that
// speed back. The settings menu (the scene's `Settings`, found at start) opens
// from the panel in its place; its close, which sets the time scale to 1,
// brings the panel back with game time still stopped.
class PauseMenu : public lh::Component {
 public:
  lh::Ref<lh::GameObject> panel;    // the panel's content: dimmer, title, buttons
  lh::Ref<BackToMenu> backToMenu;   // the menu button's way out, through the fade
  std::string pauseKey = "escape";  // a key name; empty: the buttons only

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void pause();
  void resume();
  void toggle();
  void openSettings();
  void menu();
  void restart();  // the level again from its start, at normal speed

  bool Paused() const { return paused; }
  bool SettingsOpen() const { return settingsOpen; }
  float RememberedSpeed() const { return speed; }

  static void Describe(lh::TypeBuilder<PauseMenu>& t);

 private:
  void settingsClosed();
  void showPanel(bool shown);

  lh::Ref<Settings> settings;
  Event::Token settingsClosedToken = 0;  // on settings->OnSettingsMenuClosed
  bool paused = false;
  bool leaving = false;       // a restart is on its way: the panel takes no more presses
  bool settingsOpen = false;  // opened from this panel and not yet closed
  float speed = 1;            // the time scale before the pause
};
