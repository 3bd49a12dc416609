// The settings panel played through the linehold binary: a scene holding the
// panel and an options button, scripted clicks, dropdown picks and slider
// moves in one run, and a second run on the same data folder that starts
// with what the first one stored.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kBinary;
using lh::test::kSource;
using lh::test::ReadFile;
using lh::test::Quote;


// Scripts and state dumps name an object by its ancestors joined with slashes, so this prefix must
// match the object names inside the SettingsPanel template.
constexpr const char* kContent = "SettingsPanel/Settings menu content";

// In("Tabs/MusicTab") gives "SettingsPanel/Settings menu content/Tabs/MusicTab".
std::string In(const std::string& below) { return std::string(kContent) + "/" + below; }

// A scene "Options" added to a copy of the game's assets: the settings
// panel and a canvas with the button that opens it.
constexpr const char* kOptionsScene = R"({"objects": [
  {"template": "SettingsPanel"},
  {"name": "Canvas", "components": {
     "RectTransform": {}, "Canvas": {"renderMode": "ScreenSpaceOverlay"},
     "CanvasScaler": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720]}},
   "children": [{"name": "OptionsButton", "components": {
     "RectTransform": {"anchoredPosition": [0, -300], "sizeDelta": [200, 50]},
     "Image": {"raycastTarget": true},
     "Button": {"onClickCalls": [{"target": "SettingsPanel", "component": "Settings", "method": "openSettingsMenu"}]}}}]}
]})";

// Gives each test its own folder with a private copy of the assets. Runs within one test share the
// data folder below it, so a later Play starts from the settings an earlier one stored.
class SettingsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("lh_settings_" + std::to_string(::getpid()) + "_" + name);
    // A leftover folder could hold stored settings, and the first run would then not start from
    // the defaults.
    fs::remove_all(dir);
    fs::create_directories(dir);
    assets = dir / "assets";
    fs::copy(kSource / "assets", assets, fs::copy_options::recursive);
    json list = json::parse(ReadFile(assets / "scenes.json"));
    list.at("scenes").push_back("Options");
    // The name "Options" has to agree in the scene list, the file name and the --scene argument.
    // Each stream here is a temporary, closed at the end of its statement, so both files are
    // complete before a run reads them.
    std::ofstream(assets / "scenes.json") << list.dump();
    std::ofstream(assets / "scenes/Options.json") << kOptionsScene;
  }
  void TearDown() override {
    // After a failure the folder stays, with the scripts, traces, dumps and error output of its
    // runs.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // What one run left behind: its exit code, or -1 if it did not exit normally, its error output,
  // one JSON value per trace line and the state dump.
  struct Outcome {
    int status = -1;
    std::string err;
    std::vector<json> trace;
    json dump;
  };

  // Runs the binary once on the given script. The tag names this run's own files, so a second run
  // with another tag overwrites none of them; the data folder carries no tag, which is what links
  // the runs.
  Outcome Play(const std::vector<json>& script, int frames, const std::string& tag) {
    const fs::path input = dir / (tag + ".jsonl");
    {
      // The inner scope closes the stream, so the whole script is on disk before the binary
      // starts.
      std::ofstream in(input);
      for (const json& line : script) in << line.dump() << "\n";
    }
    const std::vector<std::string> args = {kBinary.string(), "--headless",
                                           "--scene",        "Options",
                                           "--frames",       std::to_string(frames),
                                           "--input",        input.string(),
                                           "--trace",        (dir / (tag + ".trace")).string(),
                                           "--dump-state",   (dir / (tag + ".json")).string(),
                                           "--data-dir",     (dir / "data").string(),
                                           "--assets",       assets.string()};
    std::string command;
    // std::system hands the line to a shell, so each argument is quoted to arrive as one word.
    for (const auto& a : args) command += Quote(a) + " ";
    command += ">/dev/null 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    Outcome r;
    // std::system returns a wait status, not the exit code itself, so the code has to be unpacked.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(dir / (tag + ".err"));
    std::istringstream lines(ReadFile(dir / (tag + ".trace")));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(json::parse(line));
    const std::string dump = ReadFile(dir / (tag + ".json"));
    // json::parse throws on empty text; an empty object instead lets the check below report the
    // exit code and error output.
    r.dump = dump.empty() ? json::object() : json::parse(dump);
    EXPECT_EQ(r.status, 0) << tag << ": " << r.err;
    return r;
  }

  // Collects the messages of log events above info level, so a warning counts as well. Other
  // events are passed over before their level is read, since at() throws on a missing key.
  static std::vector<std::string> Errors(const Outcome& r) {
    std::vector<std::string> out;
    for (const json& e : r.trace)
      if (e.at("event") == "log" && e.at("level") != "info" && e.at("level") != "debug")
        out.push_back(e.at("message").get<std::string>());
    return out;
  }

  fs::path dir, assets;
};

TEST_F(SettingsScenario, ChangedSettingsApplyAtOnceAndAgainAtTheNextStart) {
  // The quality level is picked last on purpose: it must not wipe out the choices made before it.
  const std::vector<json> script = {
      {{"frame", 2}, {"click", "Canvas/OptionsButton"}},
      {{"frame", 4}, {"dropdown", In("General panel/AntiAliasing/Dropdown")}, {"value", 3}},
      {{"frame", 5}, {"click", In("Tabs/LightingTab")}},
      {{"frame", 6}, {"slider", In("Lighting panel/ShadowDistance/Slider")}, {"value", 37.8}},
      {{"frame", 6}, {"dropdown", In("Lighting panel/ShadowCascades/Dropdown")}, {"value", 2}},
      {{"frame", 7}, {"click", In("Tabs/MusicTab")}},
      {{"frame", 8}, {"slider", In("Music panel/Volume/Slider")}, {"value", 0.4}},
      {{"frame", 9}, {"click", In("Tabs/GeneralTab")}},
      {{"frame", 10}, {"dropdown", In("General panel/Quality/Dropdown")}, {"value", 1}},
  };
  const Outcome first = Play(script, 12, "first");
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Errors(first).empty()) << Errors(first).front();
  // The menu is open: game time stands still.
  EXPECT_EQ(first.dump.at("timeScale"), 0);
  const json& g = first.dump.at("graphics");
  EXPECT_EQ(g.at("qualityLevel"), 1);  // "Low", with the player's own choices over it
  EXPECT_EQ(g.at("antiAliasing"), 8);
  EXPECT_EQ(g.at("shadowCascades"), 4);
  EXPECT_FLOAT_EQ(g.at("shadowDistance").get<float>(), 37.0f);  // the quality change re-applied the stored 37
  EXPECT_FLOAT_EQ(first.dump.at("masterVolume").get<float>(), 0.4f);
  const json& stored = first.dump.at("prefs");
  // The script changes five settings, yet the full set of keys is stored.
  EXPECT_EQ(stored.size(), 15u);
  // Anti-aliasing is stored as the sample count, 8 for dropdown entry 3, while the cascades below
  // are stored as the entry itself: 2, which applies as four cascades.
  EXPECT_EQ(stored.at("AntiAliasing"), 8);
  EXPECT_EQ(stored.at("shadowDistance"), 37);
  EXPECT_EQ(stored.at("shadowCascades"), 2);
  EXPECT_EQ(stored.at("QualityLevel"), 1);
  EXPECT_FLOAT_EQ(stored.at("volume").get<float>(), 0.4f);

  // With no input, whatever differs from the defaults can only come from the data folder.
  const Outcome next = Play({}, 2, "next");
  EXPECT_TRUE(Errors(next).empty()) << Errors(next).front();
  EXPECT_EQ(next.dump.at("timeScale"), 1);  // the menu starts closed
  EXPECT_EQ(next.dump.at("graphics"), first.dump.at("graphics"));
  EXPECT_FLOAT_EQ(next.dump.at("masterVolume").get<float>(), 0.4f);
  // Loading must leave the stored values as they were.
  EXPECT_EQ(next.dump.at("prefs"), first.dump.at("prefs"));
}

TEST_F(SettingsScenario, ShadowDistanceRunsUnroundedUntilTheNextStart) {
  const std::vector<json> script = {
      {{"frame", 2}, {"click", "Canvas/OptionsButton"}},
      {{"frame", 3}, {"click", In("Tabs/LightingTab")}},
      {{"frame", 4}, {"slider", In("Lighting panel/ShadowDistance/Slider")}, {"value", 37.8}},
  };
  const Outcome first = Play(script, 6, "first");
  // No quality change follows here, so the slider's exact value stays in force.
  EXPECT_FLOAT_EQ(first.dump.at("graphics").at("shadowDistance").get<float>(), 37.8f);
  // The fraction is cut off, not rounded: 37.8 is stored as 37, where rounding would give 38.
  EXPECT_EQ(first.dump.at("prefs").at("shadowDistance"), 37);
  const Outcome next = Play({}, 2, "next");
  EXPECT_FLOAT_EQ(next.dump.at("graphics").at("shadowDistance").get<float>(), 37.0f);
}

}  // namespace

namespace {

// The tab of the open panel is marked, and only that one, whichever tab the
// player pressed last (every tab once looked the same, so the player could
// not tell which panel was open before reading it).
TEST_F(SettingsScenario, TheOpenPanelsTabIsMarkedAndNoOther) {
  const char* tabs[] = {"GeneralTab", "MusicTab", "LightingTab", "CameraTab"};
  // -1 presses no tab and expects the first one open; 0 presses the tab that is open already. Each
  // round is a run of its own that opens the menu afresh.
  for (int pressed : {-1, 1, 2, 3, 0}) {
    SCOPED_TRACE(pressed < 0 ? std::string("as opened") : std::string("after ") + tabs[pressed]);
    std::vector<json> script = {{{"frame", 2}, {"click", "Canvas/OptionsButton"}}};
    if (pressed >= 0) script.push_back({{"frame", 4}, {"click", In(std::string("Tabs/") + tabs[pressed])}});
    const Outcome r = Play(script, 6, "tabs" + std::to_string(pressed));
    const int open = pressed < 0 ? 0 : pressed;
    std::vector<json> colours;
    for (const char* tab : tabs) {
      const json* o = lh::test::FindObject(r.dump, In(std::string("Tabs/") + tab));
      ASSERT_NE(o, nullptr) << tab;
      const json* image = lh::test::FindComponent(*o, "Image");
      ASSERT_NE(image, nullptr) << tab;
      colours.push_back(image->at("fields").at("color"));
    }
    for (int i = 0; i < 4; ++i)
      if (i != open) {
        EXPECT_NE(colours[static_cast<std::size_t>(i)], colours[static_cast<std::size_t>(open)])
            << tabs[i] << " looks like the open tab";
        // Closed tabs are compared with one closed tab: GeneralTab, or MusicTab when GeneralTab is
        // open. With LightingTab open (2), tabs 0, 1 and 3 are all held against tab 0.
        EXPECT_EQ(colours[static_cast<std::size_t>(i)], colours[static_cast<std::size_t>(open == 0 ? 1 : 0)])
            << "the closed tabs look alike";
      }
  }
}

// Every slider writes its value beside it, as it opens and as the player
// moves it (the sliders once showed no number at all).
TEST_F(SettingsScenario, EverySliderShowsItsValueBesideIt) {
  const std::vector<json> script = {
      {{"frame", 2}, {"click", "Canvas/OptionsButton"}},
      {{"frame", 4}, {"click", In("Tabs/MusicTab")}},
      {{"frame", 5}, {"slider", In("Music panel/Volume/Slider")}, {"value", 0.4}},
      {{"frame", 6}, {"click", In("Tabs/LightingTab")}},
      {{"frame", 7}, {"slider", In("Lighting panel/ShadowDistance/Slider")}, {"value", 37}},
      {{"frame", 8}, {"click", In("Tabs/CameraTab")}},
      {{"frame", 9}, {"slider", In("Camera panel/ClampAngle/Slider")}, {"value", 60}},
  };
  const Outcome r = Play(script, 11, "values");
  // An empty shown stands for a slider the script leaves alone, where any text but an empty one
  // passes.
  struct Case {
    const char* row;
    const char* shown;
  };
  // The format differs by row: 0.4 reads as a percentage, 37 carries its unit and 60 stands bare.
  for (const Case& c : {Case{"Music panel/Volume", "40%"}, Case{"Lighting panel/ShadowDistance", "37 m"},
                        Case{"Camera panel/ClampAngle", "60"}, Case{"Lighting panel/Brightness", ""},
                        Case{"Camera panel/MoveSpeed", ""}}) {
    SCOPED_TRACE(c.row);
    // The script ends on the camera tab, so the music and lighting texts are read from panels the
    // player has already left.
    const json* o = lh::test::FindObject(r.dump, In(std::string(c.row) + "/Value"));
    ASSERT_NE(o, nullptr);
    const json* text = lh::test::FindComponent(*o, "Text");
    ASSERT_NE(text, nullptr);
    const std::string shown = text->at("fields").at("text");
    if (*c.shown)
      EXPECT_EQ(shown, c.shown);
    else
      EXPECT_FALSE(shown.empty()) << "the untouched slider shows its stored value too";
  }
}

}  // namespace
