// The level menu played through the linehold binary: the game opens on it,
// its buttons lead into both modes, and defence mode leads back to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "defence/scenarios/ScenarioKit.h"
#include "menus/scenarios/MenuScenarioKit.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using menu_scenario::kPage;
using menu_scenario::LevelButtons;
using scenario::kBinary;
using scenario::kSource;
using scenario::Quote;
using scenario::ReadFile;

// What one run of the binary leaves behind, read back by Play after the process has ended. A
// status of -1 means the process did not exit normally. The trace holds one JSON event per line in
// the order written, and the dump is the state the run ended in.
struct GameRun {
  int status = -1;
  std::string err;
  std::vector<json> trace;
  json dump;
  json prefs;  // the stored settings after the run
};

// Each test gets a folder of its own, through which it talks to the binary: Play writes the script
// and settings there, runs the process to its end and reads the results back. The data folder
// outlives a single Play, so a second run in the same test starts from whatever settings the first
// one left, unless the test passes new ones or clears the folder.
class MenuScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and the test's name keep test processes running side by side out of each
    // other's folders. Ids are reused, so a folder left by an earlier failure is removed before
    // use.
    dir = fs::temp_directory_path() / ("lh_menu_scenario_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    // After a failure the folder stays, with the script, trace, dump and stderr of the last run to
    // look into.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Runs the game from its first scene (or `scene`) with a player's stored settings.
  GameRun Play(const std::vector<json>& script, int frames, const json& stored = json::object(),
               const std::string& scene = "") {
    // With nothing to store no file is written: a test's first run then finds no prefs.json at
    // all, and a later one finds the file the run before it left. The temporary stream closes at
    // the end of the statement, before the binary starts.
    if (!stored.empty()) std::ofstream(dir / "data/prefs.json") << stored.dump();
    {
      // The block closes the stream, so the whole script is on disk before the process opens it.
      std::ofstream in(dir / "in.jsonl");
      for (const json& line : script) in << line.dump() << "\n";
    }
    std::string command = Quote(kBinary.string()) + " --headless --frames " + std::to_string(frames);
    if (!scene.empty()) command += " --scene " + Quote(scene);
    // The command goes through a shell, hence the quoting of every path. Stdout is dropped, while
    // stderr is kept in a file because tests search it for refused clicks.
    command += " --assets " + Quote((kSource / "assets").string()) + " --input " + Quote((dir / "in.jsonl").string()) +
               " --trace " + Quote((dir / "t.trace").string()) + " --dump-state " + Quote((dir / "d.json").string()) +
               " --data-dir " + Quote((dir / "data").string()) + " >/dev/null 2>" + Quote((dir / "err").string());
    const int raw = std::system(command.c_str());
    GameRun r;
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // when WIFEXITED holds.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(dir / "err");
    std::istringstream lines(ReadFile(dir / "t.trace"));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(json::parse(line));
    r.dump = json::parse(ReadFile(dir / "d.json"));
    const std::string prefs = ReadFile(dir / "data/prefs.json");
    // json::parse throws on empty text, so a run without stored settings yields an empty object
    // that tests can still query.
    r.prefs = prefs.empty() ? json::object() : json::parse(prefs);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a GameRun.
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }

  // The scenes in load order with repeats kept, so a way out and back shows as Menu, Defence,
  // Menu.
  static std::vector<std::string> Loaded(const GameRun& r) {
    std::vector<std::string> scenes;
    for (const json& e : r.trace)
      if (e.at("event") == "scene_loaded") scenes.push_back(e.at("scene"));
    return scenes;
  }

  fs::path dir;
};

TEST_F(MenuScenario, AFirstRunOpensOnTheMenuWithOnlyLevelOneOpen) {
  const GameRun r = Play({{{"frame", 5}, {"click", "Canvas/StartPanel/Campaign"}}}, 40);
  EXPECT_EQ(r.dump.at("scene"), "Menu");
  const std::map<int, bool> buttons = LevelButtons(r.dump);
  const json levels = json::parse(ReadFile(kSource / "assets/resources/placement/Level data.json")).at("levels");
  // The expected number of buttons comes from the level data itself, so adding a level there needs
  // no change here.
  ASSERT_EQ(buttons.size(), levels.size());
  for (const auto& [index, open] : buttons) EXPECT_EQ(open, index == 0) << "level index " << index;
  const json& menu = scenario::Component(r.dump, "Menu", "Menu");
  EXPECT_EQ(menu.at("state").at("page"), 0);
  const json* title = scenario::FindObject(r.dump, "Canvas/LevelSelection/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->at("activeInHierarchy").get<bool>()) << "the level screen is shown";
  EXPECT_EQ(scenario::FindComponent(*title, "Text")->at("fields").at("text"), levels[0].at("scene"));
  const json* left = scenario::FindObject(r.dump, "Canvas/LevelSelection/Left");
  const json* right = scenario::FindObject(r.dump, "Canvas/LevelSelection/Right");
  ASSERT_TRUE(left && right);
  EXPECT_FALSE(left->at("activeSelf").get<bool>()) << "no page before the first";
  EXPECT_TRUE(right->at("activeSelf").get<bool>());
}

// Escape in defence mode pauses it, as in a placement level; the pause
// panel's Menu leads back.
TEST_F(MenuScenario, DefenceModeIsReachedFromTheMenuAndLeftThroughThePausePanel) {
  const std::vector<json> script = {{{"frame", 5}, {"click", "Canvas/StartPanel/Defence"}},
                                    {{"frame", 120}, {"key", "escape"}, {"down", true}},
                                    {{"frame", 122}, {"key", "escape"}, {"down", false}},
                                    {{"frame", 160}, {"click", "Pause/Pause content/Box/Menu"}}};
  // The same script is played twice. Stopping at frame 150 falls between the Escape at 120 and the
  // Menu click at 160 and so catches the paused state; the run to 240 leaves 80 frames after that
  // click for the way back.
  const GameRun paused = Play(script, 150);
  EXPECT_EQ(Loaded(paused), (std::vector<std::string>{"Menu", "Defence"}));
  EXPECT_EQ(paused.dump.at("timeScale"), 0);
  const GameRun left = Play(script, 240);
  EXPECT_EQ(Loaded(left), (std::vector<std::string>{"Menu", "Defence", "Menu"}));
  EXPECT_EQ(left.dump.at("scene"), "Menu");
}

TEST_F(MenuScenario, TheDefenceHomeButtonGoesBackToTheMenu) {
  // Starting directly in Defence keeps Menu out of the list of loaded scenes until the button
  // leads there. The two runs stop 20 and 50 frames after the click, one inside the fade and one
  // past it.
  const GameRun r = Play({{{"frame", 10}, {"click", "Canvas/HomeButton"}}}, 30, json::object(), "Defence");
  EXPECT_EQ(Loaded(r), (std::vector<std::string>{"Defence"})) << "the fade runs for half a second first";
  const GameRun later = Play({{{"frame", 10}, {"click", "Canvas/HomeButton"}}}, 60, json::object(), "Defence");
  EXPECT_EQ(Loaded(later), (std::vector<std::string>{"Defence", "Menu"}));
}

// An open level's button stores the level and loads its scene; a locked one
// takes no click.
TEST_F(MenuScenario, ClickingAnOpenLevelLoadsItsScene) {
  const json levels = json::parse(ReadFile(kSource / "assets/resources/placement/Level data.json")).at("levels");
  // Stored "level1" opens level index 1 and leaves index 3 locked. The locked button is clicked
  // first, while the level screen is still up: once the open one is taken, the menu is on its way
  // out.
  const GameRun r = Play({{{"frame", 5}, {"click", "Canvas/StartPanel/Campaign"}},
                          {{"frame", 20}, {"click", std::string(kPage) + "/3"}},
                          {{"frame", 25}, {"click", std::string(kPage) + "/1"}}},
                         70, {{"level1", 1}});
  EXPECT_EQ(Loaded(r), (std::vector<std::string>{"Menu", levels[1].at("scene").get<std::string>()}));
  // Levels can share a scene, so the scene's name alone does not prove which button was taken; the
  // stored index does.
  EXPECT_EQ(r.prefs.at("level"), 1);
  // A refused click is reported on stderr and the run still ends with status 0. Other tests here
  // look for the absence of the same wording, so a change to the message must be made in all of
  // them, or those checks would pass without testing anything.
  EXPECT_NE(r.err.find("no active, interactable button at \"" + std::string(kPage) + "/3\""), std::string::npos)
      << r.err;
}

// Every panel of the start panel opens from its button and closes with its
// own back button, and the level screen turns its pages and goes back.
TEST_F(MenuScenario, EveryPanelOpensAndClosesByItsButtons) {
  // Each panel gets 55 frames between its opening click and its close (5 to 60, 70 to 125, 135 to
  // 190), and 10 more before the next one is opened. A click on a button that is not yet active
  // and interactable is refused, which the check on stderr below turns into a failure.
  const std::vector<std::pair<int, std::string>> clicks = {
      {5, "Canvas/StartPanel/HowToPlay"},  {60, "Canvas/HowToPlay/Close"},       {70, "Canvas/StartPanel/Credits"},
      {125, "Canvas/Credits/Close"},       {135, "Canvas/StartPanel/Options"},   {190, "Settings/Settings menu content/CloseButton"},
      {200, "Canvas/StartPanel/Campaign"}, {220, "Canvas/LevelSelection/Right"}, {240, "Canvas/LevelSelection/Back"},
  };
  std::vector<json> script;
  for (const auto& [frame, path] : clicks) script.push_back({{"frame", frame}, {"click", path}});
  const GameRun r = Play(script, 260);
  // Without this check a panel that never opened would pass as closed below.
  EXPECT_EQ(r.err.find("no active, interactable button"), std::string::npos) << r.err;
  for (const char* panel : {"Canvas/HowToPlay", "Canvas/Credits", "Settings/Settings menu content", "Canvas/LevelSelection"}) {
    const json* o = scenario::FindObject(r.dump, panel);
    ASSERT_NE(o, nullptr) << panel;
    EXPECT_FALSE(o->at("activeSelf").get<bool>()) << panel;
  }
  const json& panel = scenario::Component(r.dump, "Canvas/StartPanel", "Animator");
  // The parameter is read by position, so this depends on the order of the Animator's parameters.
  EXPECT_EQ(panel.at("state").at("parameters").at(0).at("value"), true) << "the start panel is back in use";
  // One click on Right turns page 0 to page 1, and Back leaves the page number as it was.
  EXPECT_EQ(scenario::Component(r.dump, "Menu", "Menu").at("state").at("page"), 1) << "the page turned";
}

TEST_F(MenuScenario, QuitEndsTheGame) {
  // The limit of 600 frames is far beyond the click at frame 5, so a dump from before frame 10
  // shows that the button ended the run and not the limit.
  const GameRun r = Play({{{"frame", 5}, {"click", "Canvas/StartPanel/Quit"}}}, 600);
  EXPECT_LT(r.dump.at("frame").get<int>(), 10);
}

// A player with two levels won, a volume of 0.3 and quality "Ultra" with 8
// samples presses "Reset all (progress too)": a confirmation asks first and
// nothing is gone yet; "Reset" then deletes the progress, every setting is
// back at its first-start value and shown so, and the level screen opened
// afterwards has only level 1 open.
TEST_F(MenuScenario, ResetAllAsksFirstThenReturnsTheFirstStartValuesAndLocksTheLevels) {
  const std::string content = "Settings/Settings menu content/";
  // Every setting differs from the value expected after the reset (0.3 against 1, 5 against 3, 8
  // against 2, 17 against 10), so none can pass by staying unchanged.
  const json stored = {{"level", 2},        {"level1", 1},       {"level2", 1},         {"volume", 0.3},
                       {"QualityLevel", 5}, {"AntiAliasing", 8}, {"camMoveSpeed", 17.0}};
  const std::vector<json> script = {{{"frame", 5}, {"click", "Canvas/StartPanel/Options"}},
                                    {{"frame", 60}, {"click", content + "General panel/ResetButton"}},
                                    {{"frame", 70}, {"click", content + "Reset confirmation/Box/Reset"}},
                                    {{"frame", 80}, {"click", content + "CloseButton"}},
                                    {{"frame", 140}, {"click", "Canvas/StartPanel/Campaign"}}};
  // Reads one field of a component in the dump. A missing object is recorded as a failure and
  // gives a null value, so the lookup never goes through a null pointer.
  auto field = [](const json& dump, const std::string& path, const char* type, const char* name) {
    const json* o = scenario::FindObject(dump, path);
    EXPECT_NE(o, nullptr) << path;
    return o ? scenario::FindComponent(*o, type)->at("fields").at(name) : json();
  };

  // Frame 65 lies between the click on ResetButton at 60 and the confirming Reset at 70, so this
  // run ends with the question still open.
  const GameRun asking = Play(script, 65, stored);
  const json* ask = scenario::FindObject(asking.dump, content + "Reset confirmation");
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(ask->at("activeInHierarchy").get<bool>());
  const std::string message = field(asking.dump, content + "Reset confirmation/Box/Message", "Text", "text");
  EXPECT_NE(message.find("level progress"), std::string::npos) << message;
  EXPECT_EQ(asking.prefs.at("level2"), 1) << "nothing deleted while it asks";
  // 0.3 has no exact binary form, hence the tolerance; the volume of 1 after the reset can be
  // compared exactly.
  EXPECT_NEAR(asking.dump.at("masterVolume").get<double>(), 0.3, 1e-6);

  // The second run must start from the stored values alone, without anything the first one wrote.
  // The folder has to be made again because Play opens prefs.json in it without creating it.
  fs::remove_all(dir / "data");
  fs::create_directories(dir / "data");
  const GameRun r = Play(script, 160, stored);
  EXPECT_EQ(r.err.find("no active, interactable button"), std::string::npos) << r.err;
  // The progress keys must be gone altogether, not merely set to 0.
  for (const char* progress : {"level", "level1", "level2"}) EXPECT_FALSE(r.prefs.contains(progress)) << progress;
  EXPECT_EQ(r.prefs.at("volume"), 1.0);
  EXPECT_EQ(r.prefs.at("QualityLevel"), 3);
  EXPECT_EQ(r.prefs.at("AntiAliasing"), 2);
  EXPECT_EQ(r.prefs.at("camMoveSpeed"), 10.0);
  EXPECT_EQ(r.dump.at("masterVolume"), 1);
  EXPECT_EQ(field(r.dump, content + "General panel/Quality/Dropdown", "Dropdown", "value"), 3);
  // A dropdown's value is the index of the chosen option, not the setting itself: 2 samples are
  // stored, and option 1 shows them.
  EXPECT_EQ(field(r.dump, content + "General panel/AntiAliasing/Dropdown", "Dropdown", "value"), 1);
  EXPECT_EQ(field(r.dump, content + "Music panel/Volume/Slider", "Slider", "value"), 1);
  const std::map<int, bool> buttons = LevelButtons(r.dump);
  // The loop below would pass on an empty map, so the buttons must be there first.
  ASSERT_FALSE(buttons.empty());
  for (const auto& [index, open] : buttons) EXPECT_EQ(open, index == 0) << "level index " << index;
  const json* title = scenario::FindObject(r.dump, "Canvas/LevelSelection/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->at("activeInHierarchy").get<bool>()) << "the level screen is shown";
}

}  // namespace
