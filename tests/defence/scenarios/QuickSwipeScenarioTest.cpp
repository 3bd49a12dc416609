// A stroke drawn fast, as players flick on a phone: pressed and lifted in
// consecutive frames, or a short flick on a device that draws 15 frames a
// second. However few frames the stroke spans, it reaches the point where the
// finger left the screen and places the soldiers a slow stroke would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

using QuickSwipe = DefenceScenario;

std::vector<Ground> ActiveSoldierPlaces(const json& dump) {
  std::vector<Ground> out;
  for (const json* s : ObjectsAt(dump, kSoldiers, true)) {
    const json& p = s->at("position");
    out.push_back({p[0].get<double>(), p[2].get<double>()});
  }
  return out;
}

json Touch(int frame, const char* phase, Ground g) {
  return {{"frame", frame}, {"touch", phase}, {"world", json::array({g.x, 0, g.z})}};
}

TEST_F(QuickSwipe, AStrokeOfTwoOrThreeFramesReachesItsLiftPoint) {
  // Clear ground in front of level 1's king, 2 m along x: five spawn points
  // half a metre apart, the level's whole allowance.
  const Ground from{-3.0, 1.45}, to{-1.0, 1.45};
  const LevelInfo level = ReadLevel("Level1");
  ASSERT_GE(level.allowance, 5);

  int slowLift = 0;
  const std::vector<json> slowScript = Stroke(Line(from.x, to.x, from.z), 60, &slowLift);
  const Outcome slow = Play(slowScript, slowLift + 1, "slow");
  const std::vector<Ground> slowSoldiers = ActiveSoldierPlaces(slow.dump);
  // A soldier every half metre; the last half metre may fall a rounding short.
  ASSERT_GE(slowSoldiers.size(), 4u) << "the slow stroke places a soldier every half metre";

  struct Case {
    const char* name;
    const char* dt;  // the frame time the device draws at
    std::vector<json> script;
    int lift;
  };
  const Ground middle{(from.x + to.x) / 2, from.z};
  const std::vector<Case> cases = {
      {"pressed and lifted in consecutive frames", "", {Touch(60, "began", from), Touch(61, "ended", to)}, 61},
      {"a 0.13 s flick at 15 frames a second",
       "0.0666667",
       {Touch(15, "began", from), Touch(16, "moved", middle), Touch(17, "ended", to)},
       17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frameTime = c.dt;
    const Outcome r = Play(c.script, c.lift + 1, "quick");
    const std::vector<Ground> soldiers = ActiveSoldierPlaces(r.dump);
    EXPECT_NEAR(static_cast<double>(soldiers.size()), static_cast<double>(slowSoldiers.size()), 1.0);
    double farthest = -1e9;
    for (const Ground& s : soldiers) farthest = std::max(farthest, s.x);
    EXPECT_NEAR(farthest, to.x, 0.5) << "the stroke reaches the lift point";
  }
}

}  // namespace
