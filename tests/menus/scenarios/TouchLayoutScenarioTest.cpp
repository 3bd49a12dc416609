// The placement scenes as shipped, played through the linehold binary on a
// desktop and with --touch: the touch run keeps the camera joystick and takes
// the controller's touch layout, the desktop run neither; on a touch screen the
// joystick slides the camera rig and a pinch zooms.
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
using lh::test::kAssets;
using lh::test::ReadFile;
using lh::test::Quote;
using lh::test::FindObject;
using lh::test::FindComponent;


bool AnimatorBool(const json& dump, const std::string& path, const std::string& name) {
  const json* o = FindObject(dump, path);
  const json* animator = o ? FindComponent(*o, "Animator") : nullptr;
  if (!animator) return false;
  for (const json& p : animator->at("state").at("parameters"))
    if (p.at("name") == name) return p.at("value").get<bool>();
  return false;
}

class TouchLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lh_touch_layout_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // A headless run of `scene` for `frames` frames at level 1; the dump at exit.
  json Play(const std::string& scene, bool touch, int frames, const std::string& tag,
            const std::vector<json>& script = {}) {
    const fs::path data = dir / (tag + ".data");
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << json{{"level", 0}}.dump();
    std::string command = Quote(kBinary.string()) + " --headless --assets " + Quote(kAssets.string()) + " --scene " +
                          Quote(scene) + " --frames " + std::to_string(frames) + " --data-dir " + Quote(data.string()) +
                          " --dump-state " + Quote((dir / (tag + ".json")).string());
    if (touch) command += " --touch";
    if (!script.empty()) {
      std::ofstream in(dir / (tag + ".jsonl"));
      for (const json& line : script) in << line.dump() << "\n";
      command += " --input " + Quote((dir / (tag + ".jsonl")).string());
    }
    command += " >" + Quote((dir / (tag + ".out")).string()) + " 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(dir / (tag + ".out"));
    return json::parse(ReadFile(dir / (tag + ".json")));
  }

  fs::path dir;
};

TEST_F(TouchLayout, TouchRunsTakeTheTouchLayoutAndDesktopRunsDoNot) {
  for (const char* scene : {"Meadow", "Dunes", "Glacier"}) {
    for (const bool touch : {false, true}) {
      SCOPED_TRACE(std::string(scene) + (touch ? " --touch" : " desktop"));
      const json dump = Play(scene, touch, 30, std::string(scene) + (touch ? "_touch" : "_desktop"));
      EXPECT_EQ(dump.at("touchScreen"), touch);
      const json* placement = FindObject(dump, "Placement");
      ASSERT_NE(placement, nullptr);
      EXPECT_EQ(FindComponent(*placement, "CharacterPlacement")->at("state").at("mobile"), touch);
      EXPECT_EQ(AnimatorBool(dump, "Canvas/GridView", "show"), touch) << "the grid view from the start";
      const json* label = FindObject(dump, "Canvas/Buttons/GridButton/Label");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(FindComponent(*label, "Text")->at("fields").at("text"), touch ? "3D view" : "Grid Layout");
      const json* erase = FindObject(dump, "Canvas/Buttons/Erase");
      ASSERT_NE(erase, nullptr);
      EXPECT_EQ(erase->at("activeSelf"), !touch) << "no erase button on a touch screen";
      const json* joystick = FindObject(dump, "Canvas/Joystick");
      ASSERT_NE(joystick, nullptr);
      EXPECT_EQ(joystick->at("activeSelf"), touch) << "the joystick shows on a touch screen only";
      const json* rig = FindObject(dump, "Camera rig");
      ASSERT_NE(rig, nullptr);
      ASSERT_NE(FindComponent(*rig, "CamController"), nullptr);
      EXPECT_EQ(FindComponent(*rig, "CamController")->at("state").at("characterPlacer"), "Placement");
    }
  }
}

// The grid button on a touch screen slides the left panel (and the grid view)
// away; then a finger pushing the knob up slides the rig towards the enemy
// (−x), two fingers coming together widen the view, and a one-finger drag
// after both have lifted turns the rig.
TEST_F(TouchLayout, OnATouchScreenTheJoystickSlidesPinchZoomsAndADragTurns) {
  const std::vector<json> script = {
      {{"frame", 30}, {"click", "Canvas/Buttons/GridButton"}},
      {{"frame", 60}, {"touch", "began"}, {"x", 140}, {"y", 224}},  // the joystick's centre, the panel gone
      {{"frame", 61}, {"touch", "moved"}, {"x", 140}, {"y", 334}},  // pushed to the top
      {{"frame", 100}, {"touch", "ended"}, {"x", 140}, {"y", 334}},
      {{"frame", 110},
       {"touches", {{{"touch", "began"}, {"x", 500}, {"y", 400}}, {{"touch", "began"}, {"x", 1000}, {"y", 400}}}}},
      {{"frame", 111},
       {"touches", {{{"touch", "stationary"}, {"x", 500}, {"y", 400}}, {{"touch", "moved"}, {"x", 800}, {"y", 400}}}}},
      {{"frame", 112},
       {"touches", {{{"touch", "ended"}, {"x", 500}, {"y", 400}}, {{"touch", "ended"}, {"x", 800}, {"y", 400}}}}},
      {{"frame", 120}, {"touch", "began"}, {"x", 600}, {"y", 400}},
      {{"frame", 121}, {"touch", "moved"}, {"x", 700}, {"y", 400}},
  };
  const json before = Play("Meadow", true, 31, "before", script);
  const json after = Play("Meadow", true, 125, "after", script);
  EXPECT_TRUE(AnimatorBool(before, "Canvas/LeftPanel", "hide panel"));
  EXPECT_FALSE(AnimatorBool(before, "Canvas/GridView", "show"));

  const json& rigBefore = *FindObject(before, "Camera rig");
  const json& rigAfter = *FindObject(after, "Camera rig");
  EXPECT_LT(rigAfter.at("position")[0].get<double>(), rigBefore.at("position")[0].get<double>() - 1)
      << "pushed up, the rig slides towards the enemy";
  EXPECT_NEAR(rigAfter.at("position")[1].get<double>(), rigBefore.at("position")[1].get<double>(), 1e-4)
      << "a level rig slides over the ground, not up or down";

  const json& camera = *FindObject(after, "Camera rig/Main Camera");
  EXPECT_NEAR(FindComponent(camera, "Camera")->at("fields").at("fieldOfView").get<double>(), 55 + 50 * 0.2, 1e-3)
      << "fingers 300 pixels closer at zoomSpeed 50";
  // 100 pixels of drag at 0.25 degrees a pixel, from yaw 270.
  EXPECT_NEAR(rigAfter.at("eulerAngles")[1].get<double>(), 295, 1e-2);
}

}  // namespace
