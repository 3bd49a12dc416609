// Every level template can be won by guarding the king and lost by leaving it
// alone: one run of each, from a fresh load of that template only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

struct LevelPlay {
  std::string level;
  double guardSpan;  // degrees of the arc of soldiers drawn around the king
};

void PrintTo(const LevelPlay& play, std::ostream* os) {
  *os << play.level << ", guard arc " << play.guardSpan << " deg";
}

// The guard arcs that win; the stroke itself is built from each template's
// allowance and king position.
const std::vector<LevelPlay> kLevels = {
    {"Level1", 120}, {"Level2", 120}, {"Level3", 120}, {"Level4", 120}, {"Level5", 120},
    {"Level6", 120}, {"Level7", 120}, {"Level8", 120}, {"Level9", 135}, {"Level10", 120},
};

// A short run: every level is decided within 50 game seconds.
constexpr int kFrames = 3000;

class LevelOutcome : public DefenceScenario, public ::testing::WithParamInterface<LevelPlay> {};

TEST_P(LevelOutcome, GuardingTheKingWinsAndLeavingItAloneLoses) {
  const LevelPlay& play = GetParam();
  const LevelInfo level = ReadLevel(play.level);
  const fs::path assets = AssetsWithLevels({play.level});
  const std::string enemies = play.level + "(Clone)";

  {
    SCOPED_TRACE("guarded");
    Outcome r = Play(Stroke(GuardArc(level, play.guardSpan), 60), kFrames, "win", assets);
    EXPECT_EQ(Collapse(StateNames(r.hud)), (std::vector<std::string>{"PlaceHumans", "StartBattle", "Victory"}));
    const json& state = Component(r.dump, enemies, "Level")["state"];
    EXPECT_EQ(state["SpawnedSoldiers"], level.allowance);
    EXPECT_GT(Component(r.dump, "King", "Health")["state"]["CurrentHitPoints"].get<double>(), 0);
    EXPECT_FALSE(ObjectsAt(r.dump, kSoldiers, true).empty()) << "some soldiers live to celebrate";
  }
  {
    SCOPED_TRACE("unguarded");
    // A block of rows in the near right corner, well away from the king.
    const std::vector<Ground> far = Snake(6.5, 10, -6, 5);
    for (const Ground& g : far) ASSERT_GE(std::hypot(g.x - level.king.x, g.z - level.king.z), 5.0);
    Outcome r = Play(Stroke(far, 60), kFrames, "lose", assets);
    EXPECT_EQ(Collapse(StateNames(r.hud)), (std::vector<std::string>{"PlaceHumans", "StartBattle", "Loose"}));
    EXPECT_EQ(Component(r.dump, enemies, "Level")["state"]["SpawnedSoldiers"], level.allowance);
    EXPECT_LE(Component(r.dump, "King", "Health")["state"]["CurrentHitPoints"].get<double>(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, LevelOutcome, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelPlay>& info) { return info.param.level; });

}  // namespace
