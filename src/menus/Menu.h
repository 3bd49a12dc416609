#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Color.h"
#include "common/Event.h"
#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

class LevelData;

// The level menu of the game's first scene: a start panel (campaign, defence
// mode, options, how to play, credits, quit) and the level-selection screen,
// whose pages hold numbered buttons for the levels of "Level data". A page
// holds the consecutive levels that share a scene, at most maxLevelsPerPage
// of them, and is titled with that scene's name. The pages are built at the
// first run from the progress stored then, and again whenever the settings
// menu resets the store (its "Reset all"), so a level locked again is locked
// on its button at once.
class Settings;

class Menu : public lh::Component {
 public:
  lh::Ref<lh::Animator> startPanel;  // bool "enabled": true while the start panel is in use
  Color activeButtonColor;           // image colour of an open level's button
  Color disabledButtonColor;         // image colour of a locked level's button
  // Holds the pages; its parent is the level-selection screen, whose animator
  // has the trigger "effect" (played at each change of page).
  lh::Ref<lh::GameObject> levelPanelParent;
  lh::TemplateRef<lh::GameObject> levelPanel;  // a page; starts without children
  // A level button: Image, Shadow, Button, a Text below it and a direct child "Lock".
  lh::TemplateRef<lh::GameObject> levelButton;
  lh::Ref<lh::Text> title;  // the shown page's scene name
  int maxLevelsPerPage = 5;
  lh::Ref<lh::GameObject> leftButton;
  lh::Ref<lh::GameObject> rightButton;
  lh::Ref<lh::GameObject> howToPlay;
  lh::Ref<lh::GameObject> credits;
  lh::Ref<lh::Animator> transition;  // the screen fade; trigger "fade"
  // Shown over the hidden start panel by the options button, after the
  // scene's settings menu (its `Settings`) has opened; may be null when the
  // settings menu is all the options screen there is.
  lh::Ref<lh::GameObject> optionsPanel;

  // Escape, the key of a phone browser's back button: closes what is open on
  // top first (a dropdown list, the settings menu, credits, how to play), and
  // from the level-selection screen goes back to the start panel.
  static constexpr const char* kBackKey = "escape";

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void openCampaign();
  void back();
  void changePage(int direction);
  void openLevel(int index);
  void options();
  void closeOptions();
  void howToPlayOpen();
  void closeHowToPlay();
  void creditsOpen();
  void closeCredits();
  void quit();
  // Loads `scene` after the fade (the start panel's defence mode button).
  void openScene(std::string scene);

  int Page() const { return page; }
  const std::vector<lh::Ref<lh::GameObject>>& LevelPanels() const { return levelPanels; }

  static void Describe(lh::TypeBuilder<Menu>& t);

 private:
  void addLevels();
  void rebuildLevels();  // the pages of addLevels again, from the progress stored now
  void addLevelPanel();
  void checkLeftRightButtons();
  std::string getSceneName(int pageIndex) const;
  lh::Routine level(int index);
  lh::Routine fadeToScene(std::string scene);
  // After 0.7 s: the settings menu's openSettingsMenu (when `settings`), then `panel`.
  lh::Routine showAfterPanelLeaves(lh::Ref<lh::GameObject> panel, bool settings);
  void openSettings();
  void setStartPanel(bool enabled);
  lh::GameObject* selectionScreen() const;
  bool pageValid(int index) const;
  // The dump's view of levelData: the resource's name, null while it is missing.
  std::optional<std::string> levelDataName() const;

  LevelData* levelData = nullptr;                    // the shared "Level data"; null when it is missing
  lh::Ref<lh::GameObject> currentLevelPanel;         // the page being filled while the buttons are made
  std::string lastScene;                             // scene of the level whose button was made last
  std::vector<lh::Ref<lh::GameObject>> levelPanels;  // every page, in creation order
  int page = 0;                                      // index in levelPanels of the page shown
  bool leaving = false;                              // a scene load has started; further opens are ignored
  lh::Ref<Settings> settings;                        // the scene's settings menu, once options opened it
  Event::Token settingsClosedToken = 0;              // on settings->OnSettingsMenuClosed
  lh::Ref<Settings> resetSource;                     // the scene's settings menu, whose reset rebuilds the pages
  Event::Token settingsResetToken = 0;               // on resetSource->OnStoredSettingsReset
};
