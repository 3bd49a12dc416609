// Every screen of the game played through the linehold binary on phones held
// either way (and the desktop's 1280 × 720), with --touch and a device
// density: each control a finger can reach now (the dump's "controls") lies
// wholly on the screen, is at least 48 dp on its shorter side and overlaps no
// other reachable control; each label drawn (the dump's "texts") is at least
// 12 dp tall, stays inside its own box, overlaps no other label, no icon and no
// panel drawn over it, and reads at 4.5:1 against what is behind it. The level menu, the settings tabs and the pause
// panel, the defence HUD, a placement level in both of its views (the troop
// panel with the grid view, and the 3D view) and the end screen are each
// reached the way a player reaches them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kAssets;
using lh::test::kBinary;
using lh::test::Quote;
using lh::test::ReadFile;

constexpr double kFingerDp = 48;  // the smallest side a control may have, in dp
constexpr double kSlackPx = 0.5;  // rounding of the layout, pixels
constexpr double kLetterDp = 12;  // the smallest letter height, in dp
constexpr double kContrast = 4.5; // the least contrast of a label against what is behind it
constexpr double kInkSlackPx = 1; // rounding of the letters' positions, pixels

struct Phone {
  int width, height;  // device pixels
  double density;     // device pixels per dp
  bool touch = true;  // false: the desktop's own layout, played by a mouse
};

// From the smallest phone (360 × 640 dp) to a tall one at density 3, each
// held upright and sideways, a phone's browser held sideways (844 × 340 CSS
// pixels between the browser's bars), and the desktop window.
const Phone kPhones[] = {
    {360, 640, 1},     {640, 360, 1},  {720, 1280, 2},   {1280, 720, 2},   {1080, 2340, 2.75},
    {2340, 1080, 2.75}, {1170, 2532, 3}, {2532, 1170, 3}, {2532, 1020, 3}, {1280, 720, 1},
    {1280, 720, 1, false},  // the desktop window: its labels only (a mouse needs no thumb-sized controls)
};

struct Screen {
  const char* name;
  const char* scene;                 // empty: the game's first scene, the level menu
  std::vector<json> script;          // how a player gets there
  int frames;                        // long enough for every panel to have come in
  json prefs;                        // stored before the run
  std::vector<std::string> present;  // controls that must be reachable on this screen
};

json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }
json Key(int frame, bool down) { return {{"frame", frame}, {"key", "escape"}, {"down", down}}; }

std::vector<json> ScriptFile(const fs::path& file) {
  std::vector<json> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

std::vector<Screen> Screens() {
  const json level0 = {{"level", 0}};
  const std::string box = "Pause/Pause content/Box/";
  const std::string content = "Settings/Settings menu content/";
  const std::string tabs = content + "Tabs/";
  const std::vector<json> lost = ScriptFile(lh::test::kSource / "tests/scenarios/placement_level1_defeat.jsonl");
  const std::vector<json> defenceWon = ScriptFile(lh::test::kSource / "tests/scenarios/defence_level1_win.jsonl");
  return {
      {"menu start panel", "", {}, 40, json::object(),
       {"Canvas/StartPanel/Campaign", "Canvas/StartPanel/Options", "Canvas/StartPanel/Quit"}},
      {"menu level page", "", {Click(5, "Canvas/StartPanel/Campaign")}, 40, json::object(),
       {"Canvas/LevelSelection/Back", "Canvas/LevelSelection/Right"}},
      {"menu second level page", "", {Click(5, "Canvas/StartPanel/Campaign"), Click(30, "Canvas/LevelSelection/Right")},
       60, json::object(), {"Canvas/LevelSelection/Left", "Canvas/LevelSelection/Right"}},
      {"menu how to play", "", {Click(5, "Canvas/StartPanel/HowToPlay")}, 60, json::object(),
       {"Canvas/HowToPlay/Close"}},
      {"menu credits", "", {Click(5, "Canvas/StartPanel/Credits")}, 60, json::object(), {"Canvas/Credits/Close"}},
      {"settings general tab", "", {Click(5, "Canvas/StartPanel/Options")}, 70, json::object(),
       {tabs + "GeneralTab", tabs + "CameraTab", content + "CloseButton", content + "General panel/Quality/Dropdown",
        content + "General panel/ResetButton"}},
      {"settings music tab", "", {Click(5, "Canvas/StartPanel/Options"), Click(70, tabs + "MusicTab")}, 80,
       json::object(), {content + "Music panel/Volume/Slider", content + "Music panel/MuteButton"}},
      {"settings lighting tab", "", {Click(5, "Canvas/StartPanel/Options"), Click(70, tabs + "LightingTab")}, 80,
       json::object(), {content + "Lighting panel/ShadowDistance/Slider", content + "Lighting panel/ShadowProjection/Dropdown"}},
      {"settings camera tab", "", {Click(5, "Canvas/StartPanel/Options"), Click(70, tabs + "CameraTab")}, 80,
       json::object(), {content + "Camera panel/MoveSpeed/Slider", content + "Camera panel/ClampAngle/Slider"}},
      {"defence tactic phase", "Defence", {}, 60, json::object(), {"Canvas/HomeButton"}},
      {"defence victory", "Defence", defenceWon, 640, json::object(), {"Canvas/NextLevelButton"}},
      {"placement 3D view with the joystick", "Meadow", {Click(50, "Canvas/Buttons/GridButton")}, 90, level0,
       {"Canvas/Joystick", "Canvas/LeftPanel/HideButton", "Canvas/Buttons/Clear", "Canvas/Buttons/GridButton",
        "Canvas/Buttons/StartButton", "Canvas/Speed"}},
      {"placement troop panel and grid view", "Meadow", {}, 90, level0,
       {"Canvas/LeftPanel/Characters/0", "Canvas/LeftPanel/Characters/4", "Canvas/LeftPanel/StatsTab",
        "Canvas/LeftPanel/TopDownTab", "Canvas/LeftPanel/HideButton", "Canvas/GridView/Cells/0",
        "Canvas/Buttons/GridButton", "Canvas/Buttons/StartButton", "Canvas/Speed"}},
      {"placement stats tab", "Meadow", {Click(50, "Canvas/LeftPanel/StatsTab")}, 90, level0,
       {"Canvas/LeftPanel/TopDownTab", "Canvas/LeftPanel/Characters/0", "Canvas/GridView/Cells/0"}},
      {"placement defeat", "Meadow", lost, 420, level0,
       {"Canvas/EndPanel/Defeat/RestartButton", "Canvas/EndPanel/Defeat/MenuButton"}},
      {"placement pause panel", "Meadow", {Key(50, true), Key(51, false)}, 90, level0,
       {box + "Resume", box + "Settings", box + "Menu"}},
      {"settings over a placement level", "Meadow", {Key(50, true), Key(51, false), Click(80, box + "Settings")}, 130,
       level0, {content + "CloseButton", tabs + "CameraTab"}},
      {"end screen", "End screen", {}, 60, json::object(), {}},
  };
}

struct Control {
  std::string path;
  double x, y, w, h;
};

std::string Describe(const Control& c, double density) {
  std::ostringstream s;
  s << c.path << " [" << c.x << ", " << c.y << ", " << c.w << " x " << c.h << " px = " << c.w / density << " x "
    << c.h / density << " dp]";
  return s.str();
}

std::string Where(const Screen& screen, const Phone& phone) {
  return std::string(screen.name) + " at " + std::to_string(phone.width) + "x" + std::to_string(phone.height) +
         " density " + std::to_string(phone.density) + (phone.touch ? " touch" : " desktop");
}

class PhoneLayout : public ::testing::Test {
 protected:
  void SetUp() override { dir = lh::test::FreshTestFolder("lh_phone_layout"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Every screen on every phone, played once for the whole suite.
  struct Run {
    const Screen* screen;
    const Phone* phone;
    json dump;
  };
  const std::vector<Run>& EveryScreenOnEveryPhone() {
    static const std::vector<Screen> screens = Screens();
    static std::vector<Run> runs;
    if (runs.empty()) {
      int run = 0;
      for (const Screen& screen : screens)
        for (const Phone& phone : kPhones) {
          SCOPED_TRACE(Where(screen, phone));
          runs.push_back({&screen, &phone, Play(screen, phone, "run" + std::to_string(run++))});
        }
    }
    return runs;
  }

  json Play(const Screen& screen, const Phone& phone, const std::string& tag) {
    const fs::path data = dir / (tag + ".data");
    fs::create_directories(data);
    if (!screen.prefs.empty()) std::ofstream(data / "prefs.json") << screen.prefs.dump();
    std::string command = Quote(kBinary.string()) + " --headless" + (phone.touch ? " --touch" : "") + " --assets " + Quote(kAssets.string()) +
                          " --frames " + std::to_string(screen.frames) + " --size " + std::to_string(phone.width) +
                          "x" + std::to_string(phone.height) + " --density " + std::to_string(phone.density) +
                          " --data-dir " + Quote(data.string()) + " --dump-state " +
                          Quote((dir / (tag + ".json")).string());
    if (*screen.scene) command += " --scene " + Quote(screen.scene);
    if (!screen.script.empty()) {
      std::ofstream in(dir / (tag + ".jsonl"));
      for (const json& line : screen.script) in << line.dump() << "\n";
      command += " --input " + Quote((dir / (tag + ".jsonl")).string());
    }
    command += " >" + Quote((dir / (tag + ".out")).string()) + " 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(dir / (tag + ".out"));
    return json::parse(ReadFile(dir / (tag + ".json")));
  }

  fs::path dir;
};

TEST_F(PhoneLayout, EveryReachableControlIsOnScreenBigEnoughForAThumbAndClearOfTheOthers) {
  for (const Run& r : EveryScreenOnEveryPhone()) {
    const Screen& screen = *r.screen;
    const Phone& phone = *r.phone;
    if (!phone.touch) continue;
    {
      SCOPED_TRACE(Where(screen, phone));
      const json& dump = r.dump;
      ASSERT_EQ(dump.at("screen").at("density").get<double>(), phone.density);
      std::vector<Control> reachable;
      for (const json& c : dump.at("controls"))
        if (c.at("reachable").get<bool>()) {
          const json& r = c.at("rect");
          reachable.push_back({c.at("path"), r[0], r[1], r[2], r[3]});
        }
      for (const std::string& path : screen.present)
        EXPECT_TRUE(std::any_of(reachable.begin(), reachable.end(), [&](const Control& c) { return c.path == path; }))
            << path << " is not reachable";
      for (std::size_t i = 0; i < reachable.size(); ++i) {
        const Control& c = reachable[i];
        EXPECT_TRUE(c.x >= -kSlackPx && c.y >= -kSlackPx && c.x + c.w <= phone.width + kSlackPx &&
                    c.y + c.h <= phone.height + kSlackPx)
            << "off the screen: " << Describe(c, phone.density);
        EXPECT_GE(std::min(c.w, c.h) / phone.density, kFingerDp - 1e-3)
            << "too small for a finger: " << Describe(c, phone.density);
        for (std::size_t j = i + 1; j < reachable.size(); ++j) {
          const Control& o = reachable[j];
          const double overlapX = std::min(c.x + c.w, o.x + o.w) - std::max(c.x, o.x);
          const double overlapY = std::min(c.y + c.h, o.y + o.h) - std::max(c.y, o.y);
          EXPECT_FALSE(overlapX > kSlackPx && overlapY > kSlackPx)
              << "overlapping: " << Describe(c, phone.density) << " and " << Describe(o, phone.density);
        }
      }
    }
  }
}

struct Label {
  std::string path, text, behind, coveredBy, picture;
  double x, y, w, h;  // its box
  double ix, iy, iw, ih;  // its lines as drawn
  double size, contrast;
  bool outlined;
};

std::string Describe(const Label& l, double density) {
  std::ostringstream s;
  s << '"' << l.text << "\" (" << l.path << ", " << l.size / density << " dp, ink [" << l.ix << ", " << l.iy << ", "
    << l.iw << " x " << l.ih << "] in box [" << l.x << ", " << l.y << ", " << l.w << " x " << l.h << "])";
  return s.str();
}

// The labels a player can see: neither under a panel or dimmer drawn later,
// nor wholly off the screen (a panel slid away).
std::vector<Label> Labels(const json& dump) {
  const double width = dump.at("screen").at("width"), height = dump.at("screen").at("height");
  std::vector<Label> out;
  auto name = [](const json& v) { return v.is_null() ? std::string() : v.get<std::string>(); };
  for (const json& t : dump.at("texts")) {
    if (t.at("hidden").get<bool>()) continue;
    const json& r = t.at("rect");
    const json& i = t.at("ink");
    if (i[0].get<double>() + i[2].get<double>() <= 0 || i[0].get<double>() >= width ||
        i[1].get<double>() + i[3].get<double>() <= 0 || i[1].get<double>() >= height)
      continue;
    out.push_back({t.at("path"), t.at("text"), name(t.at("behind")), name(t.at("coveredBy")), name(t.at("picture")),
                   r[0], r[1], r[2], r[3], i[0], i[1], i[2], i[3], t.at("size"), t.at("contrast"),
                   t.at("outlined")});
  }
  return out;
}

// The scene's top object a path starts at ("Canvas", "Settings", "Pause").
std::string Root(const std::string& path) { return path.substr(0, path.find('/')); }

// Faults the rules below still find in the game, by rule and label (on one
// screen size or more): each is a fault to mend, listed so that a new one
// fails the test at once. A listed fault that no longer occurs fails the test
// too, so the list only shrinks with the fixes.
const std::set<std::string> kOpenFaults = {
#include "PhoneLayoutOpenFaults.inc"
};

TEST_F(PhoneLayout, EveryLabelIsReadableInsideItsBoxAndClearOfOtherLabelsIconsAndPanels) {
  std::set<std::string> found;
  for (const Run& r : EveryScreenOnEveryPhone()) {
    SCOPED_TRACE(Where(*r.screen, *r.phone));
    const double density = r.phone->density;
    const std::vector<Label> labels = Labels(r.dump);
    auto fault = [&](const std::string& rule, const Label& l, const std::string& detail) {
      const std::string key = rule + ": " + l.path;
      found.insert(key);
      EXPECT_TRUE(kOpenFaults.count(key)) << key << " — " << detail;
    };
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Label& l = labels[i];
      if (l.size / density < kLetterDp - 1e-3) fault("letters too small", l, Describe(l, density));
      if (!(l.ix >= l.x - kInkSlackPx && l.iy >= l.y - kInkSlackPx && l.ix + l.iw <= l.x + l.w + kInkSlackPx &&
            l.iy + l.ih <= l.y + l.h + kInkSlackPx))
        fault("runs out of its box", l, Describe(l, density));
      if (!(l.ix >= -kInkSlackPx && l.iy >= -kInkSlackPx && l.ix + l.iw <= r.phone->width + kInkSlackPx &&
            l.iy + l.ih <= r.phone->height + kInkSlackPx))
        fault("off the screen", l, Describe(l, density));
      if (!(l.contrast >= kContrast || l.outlined)) {
        std::ostringstream on;
        on << "contrast " << l.contrast << ":1 on " << (l.behind.empty() ? "the field" : l.behind) << ": "
           << Describe(l, density);
        fault("low contrast", l, on.str());
      }
      // A menu drawn over the game (an object of its own, on a canvas of its
      // own) may cut the game's labels at its edge: those are read once it closes.
      if (!l.coveredBy.empty() && Root(l.coveredBy) == Root(l.path))
        fault("partly under a panel", l, l.coveredBy + ": " + Describe(l, density));
      if (!l.picture.empty()) fault("over an icon", l, l.picture + ": " + Describe(l, density));
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        const Label& o = labels[j];
        const double overlapX = std::min(l.ix + l.iw, o.ix + o.iw) - std::max(l.ix, o.ix);
        const double overlapY = std::min(l.iy + l.ih, o.iy + o.ih) - std::max(l.iy, o.iy);
        if (overlapX > kInkSlackPx && overlapY > kInkSlackPx)
          fault("over another label", l, Describe(l, density) + " and " + Describe(o, density));
      }
    }
  }
  for (const std::string& open : kOpenFaults) EXPECT_TRUE(found.count(open)) << open << " is mended: take it off the list";
}

const Control* Find(const std::vector<Control>& controls, const std::string& path) {
  for (const Control& c : controls)
    if (c.path == path) return &c;
  return nullptr;
}

std::vector<Control> Reachable(const json& dump) {
  std::vector<Control> out;
  for (const json& c : dump.at("controls"))
    if (c.at("reachable").get<bool>()) {
      const json& r = c.at("rect");
      out.push_back({c.at("path"), r[0], r[1], r[2], r[3]});
    }
  return out;
}

// The settings menu leaves part of the game in sight, so that a change of
// brightness, shadows or quality can be judged as it is made: everything the
// menu draws nearly opaque (alpha over a half) lies within one rectangle of at
// most three quarters of the screen, on each tab, on every phone and on the
// desktop. A quarter is a strip a third as wide as the panel on a 16:9
// screen held sideways, and the top third of a phone held upright. The game
// shows there but takes no presses while the menu is open.
constexpr double kSettingsCoverAtMost = 0.75;

TEST_F(PhoneLayout, TheSettingsMenuLeavesAQuarterOfTheScreenToTheGame) {
  for (const Run& r : EveryScreenOnEveryPhone()) {
    if (std::string(r.screen->name).rfind("settings ", 0) != 0) continue;
    SCOPED_TRACE(Where(*r.screen, *r.phone));
    const double width = r.phone->width, height = r.phone->height;
    double left = width, bottom = height, right = 0, top = 0;
    for (const json& p : r.dump.at("panels")) {
      if (p.at("path").get<std::string>().rfind("Settings/", 0) != 0 || p.at("alpha").get<double>() <= 0.5) continue;
      const json& rect = p.at("rect");
      const double x = rect[0], y = rect[1], w = rect[2], h = rect[3];
      left = std::min(left, std::max(x, 0.0));
      bottom = std::min(bottom, std::max(y, 0.0));
      right = std::max(right, std::min(x + w, width));
      top = std::max(top, std::min(y + h, height));
    }
    for (const Control& c : Reachable(r.dump))
      EXPECT_EQ(c.path.rfind("Settings/", 0), 0u)
          << "the game beside the settings menu is seen, not touched: " << Describe(c, r.phone->density);
    ASSERT_LT(left, right) << "the settings menu draws a panel on the screen";
    const double share = (right - left) * (top - bottom) / (width * height);
    EXPECT_LE(share, kSettingsCoverAtMost) << "the settings menu covers [" << left << ", " << bottom << ", "
                                           << right - left << " x " << top - bottom << "] px: " << share * 100
                                           << " % of the screen";
  }
}

// A button drawn over a label's box hides part of what the box shows: a
// level badge's disc, a banner, a line of the tutorial. Every label's box lies
// clear of each control a finger can reach, other than the control it belongs
// to, on the screens of the defence HUD (whose corners hold the Home button).
TEST_F(PhoneLayout, NoButtonOfTheDefenceHudLiesOverALabelsBox) {
  for (const Run& r : EveryScreenOnEveryPhone()) {
    if (std::string(r.screen->scene) != "Defence") continue;
    SCOPED_TRACE(Where(*r.screen, *r.phone));
    const std::vector<Control> controls = Reachable(r.dump);
    for (const Label& l : Labels(r.dump))
      for (const Control& c : controls) {
        if (l.path.rfind(c.path + "/", 0) == 0) continue;  // its own caption
        const double overlapX = std::min(l.x + l.w, c.x + c.w) - std::max(l.x, c.x);
        const double overlapY = std::min(l.y + l.h, c.y + c.h) - std::max(l.y, c.y);
        EXPECT_FALSE(overlapX > kSlackPx && overlapY > kSlackPx)
            << Describe(c, r.phone->density) << " lies over " << Describe(l, r.phone->density);
      }
  }
}

json Touch(int frame, const char* phase, double x, double y) {
  return {{"frame", frame}, {"touch", phase}, {"x", x}, {"y", y}};
}

// Eight cells a row do not fit a 360 dp phone held upright: the grid view
// shows the columns on the left, and two drags to the left bring the last one
// under the thumb, where a tap places a troop on it.
TEST_F(PhoneLayout, TheGridViewPansSoThatEveryCellOfTheFieldCanBeTapped) {
  const Phone phone{360, 640, 1};
  const std::string cells = "Canvas/GridView/Cells/";
  const json level0 = {{"level", 0}};
  const std::vector<Control> before = Reachable(Play({"start", "Meadow", {}, 60, level0, {}}, phone, "start"));
  const Control* first = Find(before, cells + "0");
  const Control* right = Find(before, cells + "3");
  ASSERT_TRUE(first && right);
  EXPECT_EQ(Find(before, cells + "7"), nullptr) << "the field's last column is out of the window";
  const double pitch = (right->x - first->x) / 3;
  const double y = right->y + right->h / 2;
  const double tapX = right->x + right->w / 2;

  std::vector<json> script;
  for (int frame : {60, 70}) {  // two drags of a little over two cells each
    script.push_back(Touch(frame, "began", tapX, y));
    script.push_back(Touch(frame + 1, "moved", tapX - pitch, y));
    script.push_back(Touch(frame + 2, "moved", tapX - 2.3 * pitch, y));
    script.push_back(Touch(frame + 3, "ended", tapX - 2.3 * pitch, y));
  }
  script.push_back(Touch(80, "began", tapX, y));
  script.push_back(Touch(80, "ended", tapX, y));
  const json dump = Play({"panned", "Meadow", script, 100, level0, {}}, phone, "panned");

  const std::vector<Control> after = Reachable(dump);
  const Control* last = Find(after, cells + "7");
  ASSERT_NE(last, nullptr) << "the last column is in the window";
  EXPECT_NEAR(last->x, right->x, kSlackPx) << "where the fourth column stood";
  EXPECT_EQ(Find(after, cells + "0"), nullptr);
  const json* icon = lh::test::FindObject(dump, cells + "7/Icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->at("activeSelf").get<bool>()) << "the tap placed a troop on the last cell of the first row";
  for (int k = 0; k < 7; ++k) {
    const json* other = lh::test::FindObject(dump, cells + std::to_string(k) + "/Icon");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->at("activeSelf").get<bool>()) << "the drags placed nothing on cell " << k;
  }
}

}  // namespace
