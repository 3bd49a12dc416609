/*
 * Checks the level menu, its options panel and the way back from a game scene by running small
 * scratch scenes frame by frame. A test builds a MenuScene, optionally with stored settings
 * written first, loads a scene, calls the menu's methods or presses a button, then reads active
 * flags, animator bools, the stored "level" and the active scene's name. Stored settings must be
 * in place before Load, because the menu reads them as it starts. Waits are bracketed: one check
 * just before a delay should end and one just after. Most tests are tables of cases, with a fresh
 * MenuScene for each case so that nothing stored carries over.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menus/BackToMenu.h"
#include "menus/MenuKit.h"
#include "menus/Settings.h"

namespace {

using menu_test::MenuScene;

// Returns the button captions of one page in child order, so a wrong order fails a comparison as
// well as a wrong number.
std::vector<std::string> Labels(const lh::GameObject& page) {
  std::vector<std::string> out;
  // Pages other than the one shown are switched off, so the walk goes through the transform's
  // children, and the text lookup passes true to reach labels on hidden pages too.
  for (lh::Transform* b : page.transform().Children())
    out.push_back(b->gameObject().GetComponentInChildren<lh::Text>(true)->GetText());
  return out;
}

// Nine levels give three pages: the limit of five cuts the seven Meadow levels into five and two,
// and the change of scene starts a third page for Dunes although the second still has room for
// three.
TEST(Menu, PagesBreakAtEverySceneAndAfterFiveButtonsAndTakeTheirScenesName) {
  MenuScene s;
  s.Load();
  s.menu->openCampaign();
  // The same pages serve the walk below, which expects changePage to switch them on and off
  // without rebuilding them.
  const auto& pages = s.menu->LevelPanels();
  ASSERT_EQ(pages.size(), 3u);
  // Captions count from 1 while level indices count from 0: caption "6" on the second page is
  // index 5, and caption "8" opens the Dunes page with index 7.
  const std::vector<std::vector<std::string>> labels = {{"1", "2", "3", "4", "5"}, {"6", "7"}, {"8", "9"}};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    const lh::GameObject& page = *pages[i].Get();
    EXPECT_EQ(page.transform().Parent(), &s.At("Canvas/LevelSelection/Pages")->transform());
    EXPECT_EQ(Labels(page), labels[i]);
    // Each button is named after its level's index: the number shown less one.
    for (lh::Transform* b : page.transform().Children())
      EXPECT_EQ(std::stoi(b->gameObject().Name()) + 1,
                std::stoi(b->gameObject().GetComponentInChildren<lh::Text>(true)->GetText()));
  }

  // One step of the walk. The steps share one menu, so each expectation depends on the steps
  // before it and the rows can't be reordered freely.
  struct Case {
    int direction;
    int page;
    std::string title;
    bool left, right;
  };
  const Case walk[] = {
      {0, 0, "Meadow", false, true},  {+1, 1, "Meadow", true, true},
      {+1, 2, "Dunes", true, false},  {+1, 2, "Dunes", true, false},  // past the last page: nothing changes
      {-1, 1, "Meadow", true, true},  {-1, 0, "Meadow", false, true},
      {-1, 0, "Meadow", false, true},  // before the first page: nothing changes
  };
  int step = 0;
  for (const Case& c : walk) {
    SCOPED_TRACE("step " + std::to_string(step++));
    // Direction 0 marks the first row, which checks the screen as the campaign button left it,
    // before a page change.
    if (c.direction) s.menu->changePage(c.direction);
    EXPECT_EQ(s.menu->Page(), c.page);
    EXPECT_EQ(s.Title(), c.title);
    EXPECT_EQ(s.Active("Canvas/LevelSelection/Left"), c.left);
    EXPECT_EQ(s.Active("Canvas/LevelSelection/Right"), c.right);
    // Exactly one page may be on after each step, so a page left on behind the new one fails here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[static_cast<std::size_t>(i)].Get()->ActiveSelf(), i == c.page) << i;
  }
}

// No frame is stepped between changePage and the last check, so the trigger is read just as the
// call left it.
TEST(Menu, ChangingPagePlaysTheScreensEffect) {
  MenuScene s;
  s.Load();
  s.menu->openCampaign();
  EXPECT_FALSE(s.AnimatorAt("Canvas/LevelSelection")->GetBool("effect"));
  s.menu->changePage(1);
  EXPECT_TRUE(s.AnimatorAt("Canvas/LevelSelection")->GetBool("effect")) << "the trigger is set";
}

// The page shown first holds the level to play next, or is the first page.
TEST(Menu, FirstPageShownFollowsTheStoredLevel) {
  // A plain function pointer is enough because the lambdas capture nothing. Null means that
  // nothing is stored, as on a first run.
  struct Case {
    const char* name;
    void (*store)(lh::Prefs&);
    int page;
    const char* title;
  };
  // The stored value is an index from 0 to 8. Index 6 is the seventh and last Meadow level, on the
  // second page (indices 5 and 6), while 7 is the first Dunes level. Values outside the range fall
  // back to the first page, and so does 6.0 stored as a float, which is not read as the integer 6.
  const Case cases[] = {
      {"first run", nullptr, 0, "Meadow"},
      {"level 6 is on the second page", [](lh::Prefs& p) { p.SetInt("level", 6); }, 1, "Meadow"},
      {"level 7 opens its scene's own page", [](lh::Prefs& p) { p.SetInt("level", 7); }, 2, "Dunes"},
      {"the last level", [](lh::Prefs& p) { p.SetInt("level", 8); }, 2, "Dunes"},
      {"every level won", [](lh::Prefs& p) { p.SetInt("level", 9); }, 0, "Meadow"},
      {"far past the end", [](lh::Prefs& p) { p.SetInt("level", 1000); }, 0, "Meadow"},
      {"below 0", [](lh::Prefs& p) { p.SetInt("level", -4); }, 0, "Meadow"},
      {"stored as a float", [](lh::Prefs& p) { p.SetFloat("level", 6.0f); }, 0, "Meadow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene s(c.store);
    s.Load();
    EXPECT_EQ(s.menu->Page(), c.page);
    EXPECT_EQ(s.Title(), c.title);
    const auto& pages = s.menu->LevelPanels();
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[static_cast<std::size_t>(i)].Get()->ActiveSelf(), i == c.page) << i;
    EXPECT_EQ(s.Active("Canvas/LevelSelection/Left"), c.page != 0);
    // The last page is index 2, so the right arrow is hidden only there, just as the left one is
    // hidden only on page 0.
    EXPECT_EQ(s.Active("Canvas/LevelSelection/Right"), c.page != 2);
    EXPECT_FALSE(s.Active("Canvas/LevelSelection")) << "the screen waits for the campaign button";
    EXPECT_TRUE(s.Active("Canvas/StartPanel"));
  }
}

// A level's mark is stored under "level" followed by its index, so "level3" belongs to the button
// captioned 4. Index 0 is open whatever its mark says.
TEST(Menu, OnlyAnUnlockMarkOfOneOpensALevel) {
  struct Case {
    const char* name;
    void (*store)(lh::Prefs&);
    // Holds only the indices that the case cares about; the other buttons are not checked.
    std::map<int, bool> open;  // level index: open
  };
  const Case cases[] = {
      {"first run: only level 1", nullptr, {{0, true}, {1, false}, {3, false}, {8, false}}},
      {"level3 holds 1", [](lh::Prefs& p) { p.SetInt("level3", 1); }, {{0, true}, {3, true}, {2, false}}},
      {"level3 holds 2", [](lh::Prefs& p) { p.SetInt("level3", 2); }, {{3, false}}},
      {"level3 holds -1", [](lh::Prefs& p) { p.SetInt("level3", -1); }, {{3, false}}},
      {"level3 stored as a float", [](lh::Prefs& p) { p.SetFloat("level3", 1.0f); }, {{3, false}}},
      {"level0 cleared still leaves level 1 open", [](lh::Prefs& p) { p.SetInt("level0", 0); }, {{0, true}}},
      {"the last level", [](lh::Prefs& p) { p.SetInt("level8", 1); }, {{8, true}, {7, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene s(c.store);
    s.Load();
    for (const auto& [index, open] : c.open) {
      SCOPED_TRACE("level index " + std::to_string(index));
      lh::GameObject* b = s.LevelButton(index);
      ASSERT_NE(b, nullptr);
      // The two colours are the menu scene's activeButtonColor and disabledButtonColor, so a
      // change there has to be repeated here.
      EXPECT_EQ(b->GetComponent<lh::Image>()->color, open ? Color(0, 1, 0, 1) : Color(0.5f, 0.5f, 0.5f, 1));
      EXPECT_EQ(b->GetComponent<lh::Shadow>()->effectDistance, open ? Vec2(3, -3) : Vec2(1, -1));
      EXPECT_EQ(b->GetComponent<lh::Button>()->interactable, open);
      // The lock is looked up through its parent's transform because on an open level it is
      // switched off.
      EXPECT_EQ(b->transform().Find("Lock")->gameObject().ActiveSelf(), !open);
    }
  }
}

// The level's index is stored before its scene's objects are made, so the
// placement scene reads the level the player chose.
TEST(Menu, OpeningALevelStoresItThenLoadsItsSceneAfterTheFade) {
  // Case names count levels from 1 and `index` counts from 0, so "level 8" is index 7, the first
  // in Dunes.
  struct Case {
    const char* name;
    int index;
    const char* scene;
    bool byButton;
  };
  const Case cases[] = {
      {"level 3 by its button", 2, "Meadow", true},
      {"level 3 through openLevel", 2, "Meadow", false},
      {"level 8 through openLevel", 7, "Dunes", false},
      {"level 1 by its button, replayed", 0, "Meadow", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored 5 differs from every index opened below, so a store made too early would show.
    // The mark on "level2" makes the button of index 2 pressable; index 0 needs none.
    MenuScene s([](lh::Prefs& p) {
      p.SetInt("level", 5);
      p.SetInt("level2", 1);
    });
    s.Load();
    s.menu->openCampaign();
    if (c.byButton) {
      s.menu->changePage(-1);  // "level" 5 shows the second page; both buttons are on the first
      lh::Button* button = s.LevelButton(c.index)->GetComponent<lh::Button>();
      ASSERT_TRUE(button->IsInteractable());
      button->Press();
    } else {
      // Index 7 has no mark in this store and still opens: the lock acts on the button, not on
      // openLevel.
      s.menu->openLevel(c.index);
    }
    EXPECT_TRUE(s.AnimatorAt("Canvas/Fade")->GetBool("fade"));
    // The fade lasts half a second. This stops at 0.45 s, and the 0.1 s step further down ends at
    // 0.55 s, just past it.
    s.StepSeconds(0.45);
    EXPECT_EQ(s.p->prefs.GetInt("level"), 5) << "nothing is stored before the fade has run";
    EXPECT_EQ(s.world().ActiveSceneName(), "Menu");
    s.StepSeconds(0.1);
    EXPECT_EQ(s.world().ActiveSceneName(), c.scene);
    // The probe noted the level when the new scene's objects woke. It would hold -100 if the level
    // had not been stored by then, and ProbedLevel gives -1000 if the scene has no probe.
    EXPECT_EQ(s.ProbedLevel(), c.index);
    EXPECT_EQ(s.p->prefs.GetInt("level"), c.index);
  }
}

// On a first run index 3 is locked. One second is twice the fade, so a load that had started would
// have finished, and the default of -1 shows that the key was never written.
TEST(Menu, ALockedButtonOpensNothing) {
  MenuScene s;
  s.Load();
  s.menu->openCampaign();
  s.LevelButton(3)->GetComponent<lh::Button>()->Press();
  s.StepSeconds(1);
  EXPECT_EQ(s.world().ActiveSceneName(), "Menu");
  EXPECT_EQ(s.p->prefs.GetInt("level", -1), -1) << "nothing written";
}

TEST(Menu, ASecondOpenWhileFadingIsIgnored) {
  // Level 7 is marked open so that a lock can't be the reason why the second call is ignored.
  MenuScene s([](lh::Prefs& p) { p.SetInt("level7", 1); });
  s.Load();
  s.menu->openLevel(0);
  s.StepSeconds(0.2);
  s.menu->openLevel(7);
  // This is 0.6 s after the first call but only 0.4 s after the second: the first fade has ended,
  // and one restarted by the second call would not have.
  s.StepSeconds(0.4);
  EXPECT_EQ(s.world().ActiveSceneName(), "Meadow");
  EXPECT_EQ(s.ProbedLevel(), 0);
  // Runs on to 1.1 s, past the 0.7 s at which a fade begun by the second call would have ended, so
  // a late store or load would show.
  s.StepSeconds(0.5);
  EXPECT_EQ(s.p->prefs.GetInt("level"), 0);
}

// Both swaps are checked without stepping a frame, so they have to happen within the calls
// themselves.
TEST(Menu, CampaignAndBackSwapTheStartPanelAndTheLevelScreen) {
  MenuScene s;
  s.Load();
  s.menu->openCampaign();
  EXPECT_FALSE(s.AnimatorAt("Canvas/StartPanel")->GetBool("enabled"));
  EXPECT_TRUE(s.Active("Canvas/LevelSelection"));
  s.menu->back();
  EXPECT_TRUE(s.AnimatorAt("Canvas/StartPanel")->GetBool("enabled"));
  EXPECT_FALSE(s.Active("Canvas/LevelSelection"));
}

// Options, how to play and credits open 0.7 s after the start panel starts to
// leave, and close at once.
TEST(Menu, PanelsOpenAfterTheStartPanelHasLeftAndCloseAtOnce) {
  // Member function pointers let one body run all three panels through the same open and close
  // sequence.
  struct Case {
    const char* panel;
    void (Menu::*open)();
    void (Menu::*close)();
  };
  const Case cases[] = {
      {"Canvas/Options", &Menu::options, &Menu::closeOptions},
      {"Canvas/HowToPlay", &Menu::howToPlayOpen, &Menu::closeHowToPlay},
      {"Canvas/Credits", &Menu::creditsOpen, &Menu::closeCredits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    MenuScene s;
    s.Load();
    EXPECT_FALSE(s.Active(c.panel)) << "hidden at the start";
    (s.menu->*c.open)();
    EXPECT_FALSE(s.AnimatorAt("Canvas/StartPanel")->GetBool("enabled"));
    // 0.65 s is just short of the 0.7 s wait, and the next 0.1 s goes just past it. Closing is
    // then checked with no step in between.
    s.StepSeconds(0.65);
    EXPECT_FALSE(s.Active(c.panel));
    s.StepSeconds(0.1);
    EXPECT_TRUE(s.Active(c.panel));
    (s.menu->*c.close)();
    EXPECT_FALSE(s.Active(c.panel));
    EXPECT_TRUE(s.AnimatorAt("Canvas/StartPanel")->GetBool("enabled"));
  }
}

// The options button opens the scene's settings menu once the start panel
// has left; closing the settings menu brings the start panel back.
TEST(Menu, OptionsOpenTheSettingsMenuAndItsClosingBringsTheStartPanelBack) {
  // The third argument puts a Settings component on the same object as the Menu, which the scene
  // otherwise lacks.
  MenuScene s(nullptr, true, true);
  s.Load();
  Settings* settings = s.world().FindObjectOfType<Settings>();
  ASSERT_NE(settings, nullptr);
  s.menu->options();
  s.StepSeconds(0.65);
  EXPECT_EQ(s.world().time().timeScale, 1) << "the settings menu opens only when the start panel has left";
  s.Step(6);  // 0.1 s of frames: game time stops as the settings menu opens
  EXPECT_EQ(s.world().time().timeScale, 0) << "an open settings menu stops game time";
  EXPECT_TRUE(s.Active("Canvas/Options"));
  EXPECT_FALSE(s.AnimatorAt("Canvas/StartPanel")->GetBool("enabled"));
  // No frame runs between this call and the next three checks, so closing must restore the time
  // scale, hide the panel and bring back the start panel at once.
  settings->closeSettingsMenu();
  EXPECT_EQ(s.world().time().timeScale, 1);
  EXPECT_FALSE(s.Active("Canvas/Options"));
  EXPECT_TRUE(s.AnimatorAt("Canvas/StartPanel")->GetBool("enabled"));
  s.menu->howToPlayOpen();
  // Well past the 0.7 s wait, so a settings menu opened by mistake would have stopped game time by
  // now.
  s.StepSeconds(1);
  EXPECT_EQ(s.world().time().timeScale, 1) << "only the options button opens the settings menu";
}

// The fades before a scene load and the start panel's leaving count real
// seconds: with game time stopped (the game paused, a speed of 0 chosen) each
// still ends after its half second (0.7 s for a panel), and the scene it
// loads starts at normal speed.
TEST(Menu, FadesAndPanelWaitsEndWithGameTimeStopped) {
  struct Case {
    const char* name;
    const char* from;
    void (*press)(MenuScene&);
    const char* to;  // the scene loaded, or null when a panel opens instead
  };
  const Case cases[] = {
      {"a level button", "Menu", [](MenuScene& s) { s.menu->openLevel(0); }, "Meadow"},
      {"the defence mode button", "Menu", [](MenuScene& s) { s.menu->openScene("Dunes"); }, "Dunes"},
      {"the home button", "Home", [](MenuScene& s) { s.world().FindObjectOfType<BackToMenu>()->back(); }, "Menu"},
      {"how to play", "Menu", [](MenuScene& s) { s.menu->howToPlayOpen(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene s;
    s.Load(c.from);
    // Set after Load, so the scene starts normally and only the wait under test runs with game
    // time stopped.
    s.world().SetTimeScale(0);
    c.press(s);
    s.Step(24);  // 0.4 s
    EXPECT_EQ(s.world().ActiveSceneName(), c.from) << "not before the fade";
    // Counted from the press, a scene load is checked at 24 + 9 = 33 frames, past its 0.5 s fade,
    // and a panel at 24 + 21 = 45 frames, past its 0.7 s wait.
    s.Step(c.to ? 9 : 21);  // 0.55 s, 0.75 s
    if (c.to) {
      EXPECT_EQ(s.world().ActiveSceneName(), c.to);
      EXPECT_EQ(s.world().time().timeScale, 1) << "a new scene starts at normal speed";
    } else {
      EXPECT_TRUE(s.Active("Canvas/HowToPlay"));
    }
  }
}

// "Reset all" and deleteStoredSettings leave only level 1 open on the level
// buttons, whether the settings menu starts before the level menu or after
// it, and the level screen stays as it was (open, here) on its first page.
TEST(Menu, AResetOfTheStoreLocksTheLevelsOnTheirButtonsAgain) {
  struct Case {
    const char* name;
    bool settingsFirst;
    bool atStart;  // deleteStoredSettings in the scene, else the reset pressed on the open level screen
  };
  const Case cases[] = {
      {"the reset pressed", true, false},
      {"deleteStoredSettings, the settings menu first", true, true},
      {"deleteStoredSettings, the level menu first", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 6 would show the second page and the three marks would leave buttons open, so a reset
    // that missed either the level or the marks fails below.
    MenuScene s([](lh::Prefs& p) {
      p.SetInt("level", 6);
      for (const char* key : {"level1", "level2", "level6"}) p.SetInt(key, 1);
    });
    std::string scene = menu_test::kMenuScene;
    const std::string settings =
        std::string(R"({"name": "Settings", "components": {"Settings": {"deleteStoredSettings": )") +
        (c.atStart ? "true" : "false") + "}}}";
    // The first '[' opens the scene's object list and the last ']' closes it, so Settings becomes
    // the first or the last top-level object, which sets which of the two menus starts first.
    if (c.settingsFirst)
      scene.insert(scene.find('[') + 1, settings + ", ");
    else
      scene.insert(scene.rfind(']'), ", " + settings);
    // Replaces the menu scene that the constructor wrote, so it has to come before Load.
    s.scratch.Write("scenes/Menu.json", scene);
    s.Load();
    // With deleteStoredSettings on, the store is already cleared as the scene starts, so only the
    // pressed reset has an open level to look at beforehand.
    if (!c.atStart) {
      EXPECT_TRUE(s.LevelButton(6)->GetComponent<lh::Button>()->interactable) << "open before the reset";
      s.menu->openCampaign();
      s.world().FindObjectOfType<Settings>()->DeleteStoredSettings();
      s.Step();
    }
    ASSERT_EQ(s.menu->LevelPanels().size(), 3u) << "the pages are built once, not twice over";
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE("level index " + std::to_string(i));
      lh::GameObject* b = s.LevelButton(i);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetComponent<lh::Button>()->interactable, i == 0);
      EXPECT_EQ(b->GetComponent<lh::Image>()->color, i == 0 ? Color(0, 1, 0, 1) : Color(0.5f, 0.5f, 0.5f, 1));
    }
    EXPECT_EQ(s.menu->Page(), 0);
    EXPECT_TRUE(s.menu->LevelPanels()[0].Get()->ActiveSelf());
    EXPECT_FALSE(s.menu->LevelPanels()[1].Get()->ActiveSelf());
    // Only the pressed case called openCampaign, so the level screen is open there and still
    // hidden in the other two.
    EXPECT_EQ(s.Active("Canvas/LevelSelection"), !c.atStart);
    // Counts the objects in the scene, not the menu's own list, so pages dropped from the list but
    // left under the parent would be found.
    EXPECT_EQ(s.At("Canvas/LevelSelection/Pages")->transform().ChildCount(), 3) << "the old pages are gone";
  }
}

// Without level data there are no pages and openLevel has nothing to open, while openScene goes by
// the scene's name and still works.
TEST(Menu, WithoutLevelDataTheStartPanelStillWorks) {
  MenuScene s(nullptr, false);
  s.Load();
  EXPECT_TRUE(s.menu->LevelPanels().empty());
  EXPECT_FALSE(s.Active("Canvas/LevelSelection/Left"));
  EXPECT_FALSE(s.Active("Canvas/LevelSelection/Right"));
  s.menu->openLevel(0);
  s.StepSeconds(1);
  EXPECT_EQ(s.world().ActiveSceneName(), "Menu");
  s.menu->openScene("Dunes");
  s.StepSeconds(0.6);
  EXPECT_EQ(s.world().ActiveSceneName(), "Dunes");
}

TEST(BackToMenu, TheButtonOrItsKeyLoadsTheFirstSceneAfterTheFade) {
  struct Case {
    const char* name;
    bool key;
  };
  for (const Case& c : {Case{"button", false}, Case{"escape", true}}) {
    SCOPED_TRACE(c.name);
    MenuScene s;
    s.Load("Home");
    auto* home = s.world().FindObjectOfType<BackToMenu>();
    if (c.key) {
      // The key is held for one frame so that the component can read it before it is released.
      // That frame belongs to the fade too, hence the margin in the checks below.
      s.manual.Key("escape", true);
      s.Step();
      s.manual.Key("escape", false);
    } else {
      home->back();
    }
    EXPECT_TRUE(home->Leaving());
    EXPECT_TRUE(s.AnimatorAt("Fade")->GetBool("fade"));
    s.StepSeconds(0.4);
    EXPECT_EQ(s.world().ActiveSceneName(), "Home");
    s.StepSeconds(0.15);
    EXPECT_EQ(s.world().ActiveSceneName(), "Menu");
  }
}

// Space is not the scene's backKey. It stays down for a full second, twice the fade, so a fade
// started by it would have loaded the menu by then.
TEST(BackToMenu, OtherKeysDoNothing) {
  MenuScene s;
  s.Load("Home");
  s.manual.Key("space", true);
  s.Step();
  s.StepSeconds(1);
  EXPECT_EQ(s.world().ActiveSceneName(), "Home");
  EXPECT_FALSE(s.world().FindObjectOfType<BackToMenu>()->Leaving());
}

}  // namespace
