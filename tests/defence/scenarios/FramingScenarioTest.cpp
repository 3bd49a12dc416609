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
    {720, 1680},  // 9:21
    {720, 1280},  // 9:16
    {1080, 2340},
    {768, 1024},  // 3:4
    {1000, 1000},
    {1280, 720},
    {2340, 1080},
    {1680, 720},  // 21:9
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
    const json doc = json::parse(ReadFile(kSource / "assets/resources/defence/animation" / (std::string(clip) + ".json")));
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
      const json* cameraObject = FindObject(r.dump, "LevelCamera");
      ASSERT_NE(cameraObject, nullptr);
      const V3 eye = ReadV3(cameraObject->at("position"));
      const V3 euler = ReadV3(cameraObject->at("eulerAngles"));
      EXPECT_NEAR(euler.x, framing.rotation[0].get<double>(), 0.01) << "the framing keeps its authored angle";
      const json& cam = Component(r.dump, "LevelCamera", "Camera").at("fields");
      const double tanHalf = std::tan(cam.at("fieldOfView").get<double>() * M_PI / 360.0);
      const double reach = cam.at("farClipPlane").get<double>();
      const double pitch = euler.x * M_PI / 180, yaw = euler.y * M_PI / 180;
      const V3 forward{std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
      const V3 right{std::cos(yaw), 0, -std::sin(yaw)};
      const V3 up{std::sin(yaw) * std::sin(pitch), std::cos(pitch), std::cos(yaw) * std::sin(pitch)};
      const double aspect = static_cast<double>(screen.width) / screen.height;
      const std::vector<PixelRect> widgets = WidgetRects(r.dump, screen);

      auto check = [&](const std::string& what, V3 p) {
        const V3 d = p - eye;
        const double depth = Dot(d, forward);
        ASSERT_GT(depth, 0) << what << " is behind the camera";
        const double x = screen.width * 0.5 * (1 + Dot(d, right) / depth / (tanHalf * aspect));
        const double y = screen.height * 0.5 * (1 + Dot(d, up) / depth / tanHalf);
        EXPECT_TRUE(x >= 0 && x <= screen.width && y >= 0 && y <= screen.height)
            << what << " off the screen at (" << x << ", " << y << ")";
        for (const PixelRect& w : widgets)
          EXPECT_FALSE(w.Contains(x, y)) << what << " at (" << x << ", " << y << ") under " << w.name;
        EXPECT_LE(std::sqrt(Dot(d, d)), reach) << what << " beyond the stroke's reach";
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

INSTANTIATE_TEST_SUITE_P(EveryScreen, Framings, ::testing::ValuesIn(kScreens));

}  // namespace
