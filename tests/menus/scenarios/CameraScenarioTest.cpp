// The placement camera played through the linehold binary on the meadow: the
// middle-button drag, the wheel and the keys at several frame rates, the
// recentre control, and the battle framed between the HUD's bands at a
// desktop's and two phones' sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/Quat.h"
#include "common/Vec3.h"
#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using placement_scenario::Outcome;
using placement_scenario::PlacementScenario;

Vec3 ToVec3(const json& a) { return Vec3(a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()); }

const json& Object(const json& dump, const std::string& path) {
  static const json kNone = json::object();
  const json* o = scenario::FindObject(dump, path);
  if (!o) ADD_FAILURE() << "no object " << path;
  return o ? *o : kNone;
}

Vec3 RigPosition(const json& dump) { return ToVec3(Object(dump, "Camera rig").at("position")); }
json RigState(const json& dump) { return scenario::Component(dump, "Camera rig", "CamController").at("state"); }

// Frames of `seconds` at `dt`.
int Frames(double seconds, double dt) { return static_cast<int>(std::lround(seconds / dt)); }

class CameraScenario : public PlacementScenario {
 protected:
  // Meadow at level 1, `frames` frames of `dt`, at a screen `size`.
  Outcome Run(const std::vector<json>& script, int frames, const std::string& tag, double dt = 1 / 60.0,
              const std::string& size = "1280x720", bool touch = false) {
    extraArgs = {"--dt", std::to_string(dt), "--size", size};
    if (touch) extraArgs.push_back("--touch");
    return Play("Meadow", 0, script, frames, tag);
  }
};

// A middle-button drag of 200 px right and 100 px down turns the view 40
// degrees round and 20 down, and a wheel notch moves the rig 2.5 m, at 10, 30
// and 60 frames a second alike (the default sensitivity 120 and zoom speed 25).
TEST_F(CameraScenario, DragAndWheelDoTheSameAtEveryFrameRate) {
  for (double dt : {1 / 10.0, 1 / 30.0, 1 / 60.0}) {
    SCOPED_TRACE(testing::Message() << "dt " << dt);
    const int first = Frames(1, dt), drag = Frames(0.5, dt);
    std::vector<json> script = {{{"frame", 1}, {"mouse", {{"x", 640}, {"y", 360}}}},
                                {{"frame", first}, {"wheel", 0.1}},
                                {{"frame", first + 1}, {"mouse_button", 2}, {"down", true}}};
    for (int f = 1; f <= drag; ++f)
      script.push_back({{"frame", first + 1 + f},
                        {"mouse", {{"x", 640 + 200.0 * f / drag}, {"y", 360 - 100.0 * f / drag}}}});
    script.push_back({{"frame", first + drag + 2}, {"mouse_button", 2}, {"down", false}});
    const Outcome r = Run(script, first + drag + 4, "drag", dt);
    ASSERT_EQ(r.status, 0) << r.err;
    const json state = RigState(r.dump);
    EXPECT_NEAR(state.at("rotationY").get<double>(), 310, 0.05);
    EXPECT_NEAR(state.at("rotationX").get<double>(), 20, 0.05);
    EXPECT_NEAR(Object(r.dump, "Camera rig/Main Camera").at("eulerAngles").at(0).get<double>(), 64, 0.05);
    EXPECT_LT((RigPosition(r.dump) - Vec3(23.5f, 14, 0)).Length(), 1e-3f) << "one notch: 2.5 m forward, along -x";
  }
}

// With the pitch setting at its largest (89), a long drag down shows the
// ground from straight above at the most, and a long drag up the sky, never
// the ground upside down from behind.
TEST_F(CameraScenario, AtTheLargestPitchSettingTheViewStopsShortOfStraightDownAndUp) {
  for (double way : {-1.0, 1.0}) {
    SCOPED_TRACE(way < 0 ? "down" : "up");
    const std::string tag = way < 0 ? "down" : "up";
    // A player's stored settings: the first start's, with the pitch slider at its end.
    const fs::path data = dir / (tag + ".data");
    fs::create_directories(data);
    extraArgs.clear();
    Play("Meadow", 0, {}, 1, tag);
    json prefs = json::parse(placement_scenario::ReadFile(data / "prefs.json"));
    prefs["camClampAngle"] = 89.0;
    std::ofstream(data / "prefs.json") << prefs.dump();
    std::vector<json> script = {{{"frame", 1}, {"mouse", {{"x", 640}, {"y", 360}}}},
                                {{"frame", 30}, {"mouse_button", 2}, {"down", true}}};
    for (int f = 1; f <= 10; ++f) script.push_back({{"frame", 30 + f}, {"mouse", {{"x", 640}, {"y", 360 + way * 100 * f}}}});
    const Outcome r = Play("Meadow", -1, script, 45, tag);
    ASSERT_EQ(r.status, 0) << r.err;
    const json euler = Object(r.dump, "Camera rig/Main Camera").at("eulerAngles");
    EXPECT_NEAR(euler.at(0).get<double>(), way < 0 ? 89 : 271, 0.05) << euler.dump();
    const double roll = euler.at(2).get<double>();
    EXPECT_TRUE(roll < 0.05 || roll > 359.95) << "upright, not rolled over: " << euler.dump();
  }
}

// Holding S for 10 s stops a metre above the ground, at any frame rate; the
// "Recentre" button, or "c", then brings the level's camera back.
TEST_F(CameraScenario, SHeldStaysAboveTheGroundAndRecentreBringsTheCameraBack) {
  for (double dt : {1 / 10.0, 1 / 60.0}) {
    for (bool key : {false, true}) {
      SCOPED_TRACE(testing::Message() << "dt " << dt << (key ? ", c" : ", the button"));
      const int from = Frames(1, dt), held = Frames(10, dt);
      std::vector<json> script = {{{"frame", from}, {"key", "s"}, {"down", true}},
                                  {{"frame", from + held}, {"key", "s"}, {"down", false}}};
      const Outcome low = Run(script, from + held + 1, "low", dt);
      ASSERT_EQ(low.status, 0) << low.err;
      EXPECT_NEAR(RigPosition(low.dump).y, 1, 1e-3) << "a metre above the grass, whose top is y = 0";

      if (key) {
        script.push_back({{"frame", from + held + 2}, {"key", "c"}, {"down", true}});
        script.push_back({{"frame", from + held + 3}, {"key", "c"}, {"down", false}});
      } else {
        script.push_back({{"frame", from + held + 2}, {"click", "Canvas/Recentre"}});
      }
      const Outcome back = Run(script, from + held + 5, "back", dt);
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_LT((RigPosition(back.dump) - Vec3(26, 14, 0)).Length(), 1e-3f);
      const json euler = Object(back.dump, "Camera rig").at("eulerAngles");
      EXPECT_NEAR(euler.at(0).get<double>(), 0, 1e-3);
      EXPECT_NEAR(euler.at(1).get<double>(), 270, 1e-3);
    }
  }
}

// The battle view ------------------------------------------------------------

// Five bowmen on the first five cells of the grid view, then "Battle!".
std::vector<json> BattleScript(bool touch, int& start) {
  std::vector<json> lines;
  if (!touch) lines.push_back({{"frame", 60}, {"click", "Canvas/Buttons/GridButton"}});  // touch opens with it
  lines.push_back({{"frame", 90}, {"click", "Canvas/LeftPanel/Characters/4"}});
  for (int cell = 0; cell < 5; ++cell)
    lines.push_back({{"frame", 91 + cell}, {"click", "Canvas/GridView/Cells/" + std::to_string(cell)}});
  start = 100;
  lines.push_back({{"frame", start}, {"click", "Canvas/Buttons/StartButton"}});
  return lines;
}

struct Screen {
  float width, height;
  float topBand;  // pixels from the top taken by the level's name, the balance bar and the speed control
};

// The HUD's top band in the dump: the lowest edge of the widgets across the
// top of the battle's screen. The canvas keeps 720 units on the shorter side.
Screen ReadScreen(const json& dump) {
  Screen s;
  s.width = dump.at("screen").at("width").get<float>();
  s.height = dump.at("screen").at("height").get<float>();
  const float scale = std::min(s.width, s.height) / 720.0f;
  s.topBand = 0;
  for (const char* path : {"Canvas/LevelInfo", "Canvas/GamePanel"}) {
    const json& rt = scenario::Component(dump, path, "RectTransform").at("fields");
    EXPECT_EQ(rt.at("anchorMin").at(1).get<float>(), 1) << path << " hangs from the top";
    const float bottom = rt.at("anchoredPosition").at(1).get<float>() -
                         rt.at("sizeDelta").at(1).get<float>() * rt.at("pivot").at(1).get<float>();
    s.topBand = std::max(s.topBand, -bottom * scale);
  }
  for (const json& c : dump.at("controls"))
    if (c.at("path") == "Canvas/Speed") s.topBand = std::max(s.topBand, s.height - c.at("rect").at(1).get<float>());
  return s;
}

struct Projected {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;  // pixels from the lower left
  int units = 0;
  bool behind = false;
};

// Every unit's feet and head through the main camera of the dump.
Projected ProjectUnits(const json& dump, const Screen& s) {
  const json& cam = Object(dump, "Camera rig/Main Camera");
  const Vec3 at = ToVec3(cam.at("position"));
  const Quat turn = Quat::Euler(ToVec3(cam.at("eulerAngles"))).Inverse();
  const float fov = scenario::Component(dump, "Camera rig/Main Camera", "Camera").at("fields").at("fieldOfView");
  const float ty = std::tan(fov * 0.5f * 3.14159265f / 180.0f), tx = ty * s.width / s.height;
  Projected p;
  for (const json& o : dump.at("objects")) {
    if (o.at("tag") != "Knight" && o.at("tag") != "Enemy") continue;
    if (!o.at("activeInHierarchy").get<bool>()) continue;
    ++p.units;
    for (float lift : {0.0f, 1.8f}) {
      const Vec3 v = turn * (ToVec3(o.at("position")) + Vec3(0, lift, 0) - at);
      if (v.z <= 0) {
        p.behind = true;
        continue;
      }
      const float x = (v.x / (v.z * tx) + 1) * 0.5f * s.width, y = (v.y / (v.z * ty) + 1) * 0.5f * s.height;
      p.x0 = std::min(p.x0, x);
      p.x1 = std::max(p.x1, x);
      p.y0 = std::min(p.y0, y);
      p.y1 = std::max(p.y1, y);
    }
  }
  return p;
}

// A second into the battle both armies stand inside the screen below the top
// band, and they fill a good part of it: a quarter of its height or of its
// width at the least. Three seconds later, with the armies closed on each
// other, the camera has followed and they are still all in view.
TEST_F(CameraScenario, TheBattleIsFramedBetweenTheHudBandsAndFollowed) {
  struct Case {
    const char* size;
    bool touch;
  };
  for (const Case& c : {Case{"1280x720", false}, Case{"720x1280", true}, Case{"1080x2340", true}}) {
    for (double after : {1.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << c.size << (c.touch ? " touch" : "") << ", " << after << " s in");
      int start = 0;
      const std::vector<json> script = BattleScript(c.touch, start);
      const Outcome r = Run(script, start + Frames(after, 1 / 60.0), "battle", 1 / 60.0, c.size, c.touch);
      ASSERT_EQ(r.status, 0) << r.err;
      ASSERT_TRUE(placement_scenario::Placement(r.dump).at("battleStarted").get<bool>());
      const Screen s = ReadScreen(r.dump);
      const Projected p = ProjectUnits(r.dump, s);
      ASSERT_GE(p.units, 6) << "five bowmen and the enemy";
      EXPECT_FALSE(p.behind);
      EXPECT_GE(p.x0, 0);
      EXPECT_LE(p.x1, s.width);
      EXPECT_GE(p.y0, 0);
      EXPECT_LE(p.y1, s.height - s.topBand) << "under the top band of " << s.topBand << " px";
      const float freeHeight = s.height - s.topBand;
      EXPECT_TRUE(p.y1 - p.y0 >= 0.25f * freeHeight || p.x1 - p.x0 >= 0.25f * s.width)
          << "the armies span " << p.x1 - p.x0 << " x " << p.y1 - p.y0 << " px";
      EXPECT_TRUE(RigState(r.dump).at("following").get<bool>());
    }
  }
}

// A wheel notch in the battle stops the following: the camera stays where the
// player left it while the fight goes on; "c" takes the fight up again.
TEST_F(CameraScenario, ThePlayersInputStopsTheFollowingUntilRecentre) {
  int start = 0;
  std::vector<json> script = BattleScript(false, start);
  script.push_back({{"frame", start + 60}, {"wheel", -0.1}});
  const Outcome moved = Run(script, start + 61, "moved");
  const Outcome later = Run(script, start + 240, "later");
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_FALSE(RigState(later.dump).at("following").get<bool>());
  EXPECT_LT((RigPosition(later.dump) - RigPosition(moved.dump)).Length(), 1e-4f) << "the camera does not fight the player";

  script.push_back({{"frame", start + 240}, {"key", "c"}, {"down", true}});
  script.push_back({{"frame", start + 241}, {"key", "c"}, {"down", false}});
  const Outcome again = Run(script, start + 300, "again");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(RigState(again.dump).at("following").get<bool>());
  EXPECT_GT((RigPosition(again.dump) - RigPosition(later.dump)).Length(), 0.5f) << "it glides back to the fight";
}

}  // namespace
