// The pause panel of a placement scene: the game's own pause and settings
// panel templates placed in a scratch level beside a fade, driven by the
// panel's buttons (pressed as a player's click presses them) and the Escape key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/ObjectPath.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"
#include "menus/BackToMenu.h"
#include "menus/MenuTypes.h"
#include "menus/PauseMenu.h"
#include "menus/Settings.h"
#include "menus/SettingsTypes.h"
#include "placement/PlacementKit.h"
#include "support/ScratchAssets.h"

namespace {

std::string GameTemplate(const char* name) {
  std::ifstream in(std::filesystem::path(LINEHOLD_SOURCE_DIR) / "assets/templates/ui" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kBox = "Pause/Pause content/Box/";

// A level with the fade, the pause panel wired to it and the settings panel,
// as the placement scenes place them; the first scene is an empty menu.
class PausedLevel {
 public:
  PausedLevel() {
    scratch.Write("templates/ui/PausePanel.json", GameTemplate("PausePanel.json"));
    scratch.Write("templates/ui/SettingsPanel.json", GameTemplate("SettingsPanel.json"));
    scratch.Write("scenes.json", R"({"scenes": ["Menu", "Level"]})");
    scratch.Write("scenes/Menu.json", R"({"objects": []})");
    scratch.Write("scenes/Level.json", R"({"objects": [
      {"name": "Fade", "components": {"Animator": {}}},
      {"name": "Pause", "template": "PausePanel", "components": {"BackToMenu": {"transition": "Fade"}}},
      {"name": "Settings", "template": "SettingsPanel"}]})");
    p = std::make_unique<placement_test::PlacementWorld>(scratch, &Types);
    p->w.world.AddSystem(&input);
    p->db->LoadSceneNow(p->w.world, "Level");
    Step();
    pause = world().FindObjectOfType<PauseMenu>();
    settings = world().FindObjectOfType<Settings>();
  }

  lh::World& world() { return p->w.world; }
  float TimeScale() { return world().time().timeScale; }
  void Step(int frames = 1) { p->w.Step(frames); }
  void StepSeconds(double s) { p->w.StepSeconds(s); }
  void Escape() {
    manual.Key("escape", true);
    Step();
    manual.Key("escape", false);
    Step();
  }
  // A click on a button of the panel's box: refused (false) while the box is hidden.
  bool Click(const std::string& button) {
    lh::GameObject* b = lh::FindByPath(world(), kBox + button);
    if (!b || !b->ActiveInHierarchy()) return false;
    b->GetComponent<lh::Button>()->Press();
    return true;
  }
  bool PanelShown() {
    lh::GameObject* content = lh::FindByPath(world(), "Pause/Pause content");
    return content && content->ActiveInHierarchy();
  }
  bool SettingsShown() {
    lh::GameObject* content = lh::FindByPath(world(), "Settings/Settings menu content");
    return content && content->ActiveInHierarchy();
  }

  lh::test::ScratchAssets scratch{"pause_menu"};
  lh::ManualInput manual;
  lh::Input input{&manual};
  std::unique_ptr<placement_test::PlacementWorld> p;
  PauseMenu* pause = nullptr;
  Settings* settings = nullptr;

 private:
  static void Types(lh::TypeRegistry& t) {
    lh::RegisterUiTypes(t);
    RegisterMenuTypes(t);
    RegisterSettingsTypes(t);
  }
};

TEST(PauseMenu, EscapeTogglesThePauseAndGivesBackTheSpeedTheGameRanAt) {
  struct Case {
    const char* name;
    float speed;  // the speed dropdown's choice before the pause
  };
  for (const Case& c : {Case{"normal", 1}, Case{"half", 0.5f}, Case{"double", 2}, Case{"speed paused", 0}}) {
    SCOPED_TRACE(c.name);
    PausedLevel s;
    ASSERT_NE(s.pause, nullptr);
    EXPECT_FALSE(s.PanelShown()) << "the level starts unpaused";
    s.world().SetTimeScale(c.speed);
    s.Escape();
    EXPECT_TRUE(s.pause->Paused());
    EXPECT_TRUE(s.PanelShown());
    EXPECT_EQ(s.TimeScale(), 0);
    s.Escape();
    EXPECT_FALSE(s.pause->Paused());
    EXPECT_FALSE(s.PanelShown());
    EXPECT_EQ(s.TimeScale(), c.speed);
    // The resume button does what the second Escape does.
    s.Escape();
    EXPECT_TRUE(s.Click("Resume"));
    EXPECT_FALSE(s.PanelShown());
    EXPECT_EQ(s.TimeScale(), c.speed);
  }
}

// The settings menu opens in the panel's place; however it closes (its own
// close button or Escape), the game stays paused with the panel back, and
// resuming gives the player's speed, not the 1 the settings menu's close sets.
TEST(PauseMenu, ClosingTheSettingsMenuKeepsThePauseAndResumeGivesThePlayersSpeed) {
  struct Case {
    const char* name;
    bool byEscape;
  };
  for (const Case& c : {Case{"close button", false}, Case{"escape", true}}) {
    SCOPED_TRACE(c.name);
    PausedLevel s;
    ASSERT_NE(s.settings, nullptr);
    EXPECT_FALSE(s.SettingsShown());
    s.world().SetTimeScale(1.5f);
    s.Escape();
    EXPECT_TRUE(s.Click("Settings"));
    EXPECT_TRUE(s.SettingsShown());
    EXPECT_FALSE(s.PanelShown()) << "one panel at a time";
    EXPECT_EQ(s.TimeScale(), 0);
    EXPECT_FALSE(s.Click("Resume")) << "the panel's buttons are hidden under the settings menu";
    if (c.byEscape)
      s.Escape();
    else
      lh::FindByPath(s.world(), "Settings/Settings menu content/CloseButton")->GetComponent<lh::Button>()->Press();
    EXPECT_FALSE(s.SettingsShown());
    EXPECT_TRUE(s.PanelShown());
    EXPECT_TRUE(s.pause->Paused());
    EXPECT_EQ(s.TimeScale(), 0) << "the game stays paused behind the panel";
    s.Step(60);  // a second of frames
    EXPECT_EQ(s.TimeScale(), 0);
    EXPECT_TRUE(s.Click("Resume"));
    EXPECT_EQ(s.TimeScale(), 1.5f);
  }
}

TEST(PauseMenu, MenuRunsTheFadeAtNormalSpeedAndLoadsTheMenu) {
  PausedLevel s;
  s.world().SetTimeScale(2);
  s.Escape();
  EXPECT_TRUE(s.Click("Menu"));
  EXPECT_EQ(s.TimeScale(), 1) << "the fade runs at normal speed";
  EXPECT_FALSE(s.PanelShown());
  EXPECT_TRUE(lh::FindByPath(s.world(), "Fade")->GetComponent<lh::Animator>()->GetBool("fade"));
  s.Escape();  // a pause during the fade would stop it halfway
  EXPECT_FALSE(s.pause->Paused());
  EXPECT_EQ(s.TimeScale(), 1);
  s.StepSeconds(0.3);
  EXPECT_EQ(s.world().ActiveSceneName(), "Level");
  s.StepSeconds(0.3);
  EXPECT_EQ(s.world().ActiveSceneName(), "Menu");
}

TEST(PauseMenu, TheButtonsDoNothingWhileTheGameRuns) {
  PausedLevel s;
  s.world().SetTimeScale(2);
  s.pause->openSettings();
  s.pause->menu();
  s.pause->resume();
  EXPECT_FALSE(s.SettingsShown());
  EXPECT_EQ(s.TimeScale(), 2);
  s.StepSeconds(1);
  EXPECT_EQ(s.world().ActiveSceneName(), "Level");
}

}  // namespace
