// The level camera's framings on every screen shape: from a tall phone held
// upright (9:21) to a wide monitor (21:9), each framing of each level shows
// the king with his health bar, every gate and the ground around them, and
// none of it lies under a HUD widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

struct Screen {
  int width, height;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

const std::vector<Screen> kScreens = {
    {720, 1680},                                           // 9:21
    {720, 1280},                                           // 9:16
    {1080, 2340}, {768, 1024},                             // 3:4
    {1000, 1000}, {1280, 720}, {2340, 1080}, {1680, 720},  // 21:9
};

const std::vector<std::string> kLevelNames = {"Level1", "Level2", "Level3", "Level4", "Level5",
                                              "Level6", "Level7", "Level8", "Level9", "Level10"};

// The framings: the angle each of the camera controller's clips turns the rig to.
struct Framing {
  std::string clip;
  json rotation;
};

std::vector<Framing> ReadFramings() {
  std::vector<Framing> out;
  for (const char* clip : {"CameraTactic", "CameraBattle", "CameraEnd"}) {
    const json doc =
        json::parse(ReadFile(kSource / "assets/resources/defence/animation" / (std::string(clip) + ".json")));
    json rotation;
    for (const json& c : doc.at("curves"))
      if (c.at("property") == "localRotation") rotation = c.at("keys").at(0).at("values");
    EXPECT_FALSE(rotation.is_null()) << clip << " turns the rig";
    out.push_back({clip, rotation});
  }
  return out;
}

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

V3 ReadV3(const json& a) { return {a[0].get<double>(), a[1].get<double>(), a[2].get<double>()}; }

struct PixelRect {
  std::string name;
  double x0, y0, x1, y1;  // pixels, origin bottom left
  bool Contains(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

// The screen rectangles of the HUD widgets under the canvas, laid out as the
// canvas scaler does it: reference 1280 x 720, width and height matched half
// and half (the scale is the geometric mean of the two ratios).
std::vector<PixelRect> WidgetRects(const json& dump, const Screen& screen) {
  const double scale = std::sqrt(screen.width / 1280.0 * (screen.height / 720.0));
  const double pw = screen.width / scale, ph = screen.height / scale;
  std::vector<PixelRect> out;
  for (const std::string& path : kHudWidgets) {
    if (path == "Canvas/BackgroundPanel") continue;  // the see-through backdrop covers everything by design
    const json& f = Component(dump, path, "RectTransform").at("fields");
    const double aMinX = f["anchorMin"][0], aMinY = f["anchorMin"][1];
    const double aMaxX = f["anchorMax"][0], aMaxY = f["anchorMax"][1];
    const double pivX = f["pivot"][0], pivY = f["pivot"][1];
    const double w = (aMaxX - aMinX) * pw + f["sizeDelta"][0].get<double>();
    const double h = (aMaxY - aMinY) * ph + f["sizeDelta"][1].get<double>();
    const double px = (aMinX + (aMaxX - aMinX) * pivX) * pw + f["anchoredPosition"][0].get<double>();
    const double py = (aMinY + (aMaxY - aMinY) * pivY) * ph + f["anchoredPosition"][1].get<double>();
    const double x0 = px - pivX * w, y0 = py - pivY * h;
    out.push_back({path, x0 * scale, y0 * scale, (x0 + w) * scale, (y0 + h) * scale});
  }
  return out;
}

// The main camera as the dump left it: pose, field of view and reach.
struct Projector {
  Projector(const json& dump, const Screen& s) : screen(s) {
    const json* cameraObject = FindObject(dump, "LevelCamera");
    EXPECT_NE(cameraObject, nullptr);
    if (!cameraObject) return;
    eye = ReadV3(cameraObject->at("position"));
    euler = ReadV3(cameraObject->at("eulerAngles"));
    const json& cam = Component(dump, "LevelCamera", "Camera").at("fields");
    tanHalf = std::tan(cam.at("fieldOfView").get<double>() * M_PI / 360.0);
    reach = cam.at("farClipPlane").get<double>();
    const double pitch = euler.x * M_PI / 180, yaw = euler.y * M_PI / 180;
    forward = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    right = {std::cos(yaw), 0, -std::sin(yaw)};
    up = {std::sin(yaw) * std::sin(pitch), std::cos(pitch), std::cos(yaw) * std::sin(pitch)};
  }
  // The pixel a world point shows at (origin bottom left); false behind the camera.
  bool Project(V3 p, double& x, double& y) const {
    const V3 d = p - eye;
    const double depth = Dot(d, forward);
    if (depth <= 0) return false;
    const double aspect = static_cast<double>(screen.width) / screen.height;
    x = screen.width * 0.5 * (1 + Dot(d, right) / depth / (tanHalf * aspect));
    y = screen.height * 0.5 * (1 + Dot(d, up) / depth / tanHalf);
    return true;
  }
  double Distance(V3 p) const {
    const V3 d = p - eye;
    return std::sqrt(Dot(d, d));
  }

  Screen screen;
  V3 eye, euler, forward, right, up;
  double tanHalf = 1, reach = 0;
};

class Framings : public DefenceScenario, public ::testing::WithParamInterface<Screen> {};

TEST_P(Framings, KingGatesAndFieldAreOnScreenAndClearOfTheHud) {
  const Screen screen = GetParam();
  screenSize = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  const std::vector<Framing> framings = ReadFramings();
  // One copy of the assets, rewritten for each run: the level to play, and the
  // tactic clip turned to the framing under test (the first cue of a level).
  const fs::path assets = AssetsWithLevels({"Level1"});
  const fs::path scene = assets / "scenes/Defence.json";
  const fs::path tacticClip = assets / "resources/defence/animation/CameraTactic.json";
  const json sceneDoc = json::parse(ReadFile(scene));
  const json clipDoc = json::parse(ReadFile(tacticClip));

  for (const std::string& levelName : kLevelNames) {
    const LevelInfo level = ReadLevel(levelName);
    const std::vector<Ground> gates = ReadGates(levelName);
    for (const Framing& framing : framings) {
      SCOPED_TRACE(levelName + ", " + framing.clip);
      json s = sceneDoc;
      for (json& object : s.at("objects"))
        if (object.contains("components") && object["components"].contains("LevelManager"))
          object["components"]["LevelManager"]["levels"] = json::array({levelName});
      std::ofstream(scene) << s.dump(2);
      json c = clipDoc;
      for (json& curve : c.at("curves"))
        if (curve.at("property") == "localRotation") curve["keys"][0]["values"] = framing.rotation;
      std::ofstream(tacticClip) << c.dump(2);

      const Outcome r = Play({}, 5, "frame", assets);
      const Projector view(r.dump, screen);
      EXPECT_NEAR(view.euler.x, framing.rotation[0].get<double>(), 0.01) << "the framing keeps its authored angle";
      const std::vector<PixelRect> widgets = WidgetRects(r.dump, screen);

      auto check = [&](const std::string& what, V3 p) {
        double x = 0, y = 0;
        ASSERT_TRUE(view.Project(p, x, y)) << what << " is behind the camera";
        EXPECT_TRUE(x >= 0 && x <= screen.width && y >= 0 && y <= screen.height)
            << what << " off the screen at (" << x << ", " << y << ")";
        for (const PixelRect& w : widgets)
          EXPECT_FALSE(w.Contains(x, y)) << what << " at (" << x << ", " << y << ") under " << w.name;
        EXPECT_LE(view.Distance(p), view.reach) << what << " beyond the stroke's reach";
      };

      check("the king", {level.king.x, 0, level.king.z});
      check("the king's health bar", {level.king.x, 2.5, level.king.z});
      double x0 = level.king.x, x1 = level.king.x, far = level.king.z;
      for (const Ground& g : gates) {
        check("the gate at x " + std::to_string(g.x), {g.x, 0, g.z});
        check("the lintel of the gate at x " + std::to_string(g.x), {g.x, 2.45, g.z});
        x0 = std::min(x0, g.x);
        x1 = std::max(x1, g.x);
        far = std::max(far, g.z);
      }
      // The ground a player needs: two metres beside the outermost gates and
      // the king, a metre and a half behind the king, a metre beyond the
      // farthest gate (never past the ground's edge, x -13 .. 13).
      x0 = std::max(x0 - 2, -13.0);
      x1 = std::min(x1 + 2, 13.0);
      for (double x : {x0, x1})
        for (double z : {level.king.z - 1.5, far + 1}) {
          std::ostringstream name;
          name << "the field's corner (" << x << ", " << z << ")";
          check(name.str(), {x, 0, z});
        }
    }
  }
}

// The tutorial hand circles beside the king: wherever it is on the visible
// part of its circle, in tactic or battle mode, the picture leaves the king
// and his health bar uncovered. Read from the hand's own values and the
// camera of a run of level 1 during the battle, when a king under attack
// brings the hand back.
TEST_P(Framings, TutorialHandLeavesTheKingAndHisBarUncovered) {
  const Screen screen = GetParam();
  screenSize = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  const Outcome r = PlayFile(kSource / "tests/scenarios/defence_level1_defeat.jsonl", 500, "hand");
  const Projector view(r.dump, screen);
  const json& hand = Component(r.dump, "Canvas/TutorialHand", "TutorialHandController").at("fields");
  const json& rect = Component(r.dump, "Canvas/TutorialHand", "RectTransform").at("fields");
  const json& bar = Component(r.dump, "KingHealthBar", "RectTransform").at("fields");
  const json* kingObject = FindObject(r.dump, "King");
  ASSERT_NE(kingObject, nullptr);
  const V3 king = ReadV3(kingObject->at("position"));
  const json* barObject = FindObject(r.dump, "KingHealthBar");
  ASSERT_NE(barObject, nullptr);
  const V3 barAt = ReadV3(barObject->at("position"));
  const double barHalf = bar.at("sizeDelta")[0].get<double>() * 0.5 * barObject->at("localScale")[0].get<double>();

  const double scale = std::sqrt(screen.width / 1280.0 * (screen.height / 720.0));
  double kx = 0, ky = 0;
  ASSERT_TRUE(view.Project(king, kx, ky));
  // What must stay uncovered: the king from his feet to his head, and the bar end to end.
  std::vector<std::pair<std::string, V3>> marks = {{"the king's feet", king},
                                                   {"the king's head", {king.x, king.y + 1.8, king.z}},
                                                   {"the bar's left end", {barAt.x - barHalf, barAt.y, barAt.z}},
                                                   {"the bar's middle", barAt},
                                                   {"the bar's right end", {barAt.x + barHalf, barAt.y, barAt.z}}};
  const double w = rect.at("sizeDelta")[0].get<double>() * scale, h = rect.at("sizeDelta")[1].get<double>() * scale;
  const double px = rect.at("pivot")[0].get<double>(), py = rect.at("pivot")[1].get<double>();
  const double sinToHide = std::sin(hand.at("angleToChangeVisibility").get<double>() * M_PI / 180);
  for (const char* mode : {"tacticsCircleRadius", "battleCircleRadius"}) {
    const double radius = hand.at(mode).get<double>();
    for (int deg = 0; deg < 360; deg += 5) {
      const double a = deg * M_PI / 180;
      if (std::sin(a) >= sinToHide) continue;  // hidden on this part of the circle
      const double hx = kx + (radius * std::cos(a) + hand.at("offset")[0].get<double>()) * scale;
      const double hy = ky + (radius * std::sin(a) + hand.at("offset")[1].get<double>()) * scale;
      const PixelRect picture{"the hand", hx - px * w, hy - py * h, hx + (1 - px) * w, hy + (1 - py) * h};
      for (const auto& [what, p] : marks) {
        double x = 0, y = 0;
        ASSERT_TRUE(view.Project(p, x, y));
        EXPECT_FALSE(picture.Contains(x, y)) << mode << " at " << deg << " deg covers " << what;
      }
    }
  }
}

// A phone's browser held sideways leaves a wide, low page between its bars
// (844 x 340 CSS px at three device pixels each). Framed at the level's own
// angle the field was a strip down the middle: on level 1 the king stood 11
// CSS px tall with the gate straight above him, and the way from the king to
// the gates crossed 1 % of the screen's width. The framing must use the long
// side: the king taller, the way to the gates running across the screen, the
// king and every gate still on it. Wide levels (many gates far apart) gain
// less: their width has to fit the screen's low side.
class SidewaysFraming : public DefenceScenario {};

TEST_F(SidewaysFraming, TheWayFromTheKingToTheGatesRunsAlongTheLongSide) {
  const Screen screen{2532, 1020};
  const double density = 3;
  screenSize = "2532x1020";
  extraArgs = {"--density", "3", "--touch"};
  struct Case {
    std::string level;
    double minKingCss;  // the king's height on screen, CSS px (at the level's own angle: 10.9, 8.1, 8.4)
    double minSpan;     // the king and the gates across the screen, a share of its width (then: 0.01, 0.11, 0.17)
  };
  const Case cases[] = {{"Level1", 18, 0.3}, {"Level6", 11, 0.22}, {"Level10", 9.5, 0.19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const LevelInfo level = ReadLevel(c.level);
    const Outcome r = Play({}, 90, "sideways", AssetsWithLevels({c.level}));
    const Projector view(r.dump, screen);
    double fx = 0, fy = 0, hx = 0, hy = 0;
    ASSERT_TRUE(view.Project({level.king.x, 0, level.king.z}, fx, fy));
    ASSERT_TRUE(view.Project({level.king.x, 1.8, level.king.z}, hx, hy));
    EXPECT_GE((hy - fy) / density, c.minKingCss) << "the king from his feet to his head, CSS px";
    double x0 = screen.width, x1 = 0;
    auto onScreen = [&](const std::string& what, V3 p) {
      double x = 0, y = 0;
      ASSERT_TRUE(view.Project(p, x, y)) << what << " is behind the camera";
      EXPECT_TRUE(x >= 0 && x <= screen.width && y >= 0 && y <= screen.height)
          << what << " off the screen at (" << x << ", " << y << ")";
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
    };
    onScreen("the king", {level.king.x, 0, level.king.z});
    onScreen("the king's health bar", {level.king.x, 2.5, level.king.z});
    for (const Ground& g : ReadGates(c.level)) {
      onScreen("the gate at x " + std::to_string(g.x), {g.x, 0, g.z});
      onScreen("the lintel of the gate at x " + std::to_string(g.x), {g.x, 2.45, g.z});
    }
    EXPECT_GE((x1 - x0) / screen.width, c.minSpan) << "the king and the gates across the screen";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Framings, ::testing::ValuesIn(kScreens));

}  // namespace
