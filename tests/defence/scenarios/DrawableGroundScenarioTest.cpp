// The ground a player can draw on: strokes as far out as the enemies' gates
// place soldiers, and no stroke puts a soldier inside a tree or a rock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

// The soldiers' capsules are 0.25 m round: a soldier whose centre is closer
// than that to a prop's collider stands inside it.
constexpr double kSoldierRadius = 0.25;

struct Prop {
  std::string name;
  Ground at;
  double yawDegrees = 0;
  bool tree = false;  // a tree (capsule, radius 0.3) or a rock (box 1.3 x 1.1)
};

std::vector<Prop> ReadProps() {
  const json doc = json::parse(ReadFile(kSource / "assets/scenes/Defence.json"));
  std::vector<Prop> props;
  for (const json& root : doc.at("objects"))
    if (root.value("name", "") == "Props")
      for (const json& p : root.at("children")) {
        const json& pos = p.at("position");
        const json rot = p.value("rotation", json::array({0, 0, 0}));
        props.push_back({p.at("name").get<std::string>(),
                         {pos[0].get<double>(), pos[2].get<double>()},
                         rot[1].get<double>(),
                         p.value("template", "") == "Tree"});
      }
  return props;
}

// How far a point on the ground is from the prop's collider footprint (0 inside).
double DistanceToFootprint(const Prop& prop, Ground point) {
  const double dx = point.x - prop.at.x, dz = point.z - prop.at.z;
  if (prop.tree) return std::max(0.0, std::hypot(dx, dz) - 0.3);
  // Into the rock's own axes (a turn of yaw about +y maps local x to (cos, -sin)).
  const double yaw = prop.yawDegrees * M_PI / 180.0;
  const double lx = dx * std::cos(yaw) - dz * std::sin(yaw);
  const double lz = dx * std::sin(yaw) + dz * std::cos(yaw);
  const double ox = std::max(0.0, std::fabs(lx) - 0.65), oz = std::max(0.0, std::fabs(lz) - 0.55);
  return std::hypot(ox, oz);
}

std::vector<Ground> ActiveSoldiers(const json& dump) {
  std::vector<Ground> out;
  for (const json* s : ObjectsAt(dump, kSoldiers, true)) {
    const json& p = s->at("position");
    out.push_back({p[0].get<double>(), p[2].get<double>()});
  }
  return out;
}

// --- strokes out at the gates ------------------------------------------------------

class FarGround : public DefenceScenario, public ::testing::WithParamInterface<std::string> {};

// A stroke along the far edge of the level's battlefield, a metre beyond its
// farthest gate, from two metres left of the leftmost gate to two metres right
// of the rightmost (kept on the ground): every soldier of the allowance
// appears on that edge. Read just before the lift, while the soldiers still
// stand where the stroke put them (at the battle start the first wave comes
// out of the gates among them).
TEST_P(FarGround, StrokeBeyondTheFarthestGatePlacesTheWholeAllowance) {
  const std::string name = GetParam();
  const LevelInfo level = ReadLevel(name);
  const std::vector<Ground> gates = ReadGates(name);
  ASSERT_FALSE(gates.empty());
  double x0 = gates[0].x, x1 = gates[0].x, far = gates[0].z;
  for (const Ground& g : gates) {
    x0 = std::min(x0, g.x);
    x1 = std::max(x1, g.x);
    far = std::max(far, g.z);
  }
  x0 = std::max(x0 - 2, -12.5);
  x1 = std::min(x1 + 2, 12.5);
  const double edge = far + 1;
  ASSERT_GE((x1 - x0) / 0.5 + 1, level.allowance) << "the stroke is long enough for the allowance";

  int lift = 0;
  const std::vector<json> script = Stroke(Line(x0, x1, edge), 60, &lift);
  const Outcome r = Play(script, lift - 1, "far", AssetsWithLevels({name}));
  const std::vector<Ground> soldiers = ActiveSoldiers(r.dump);
  EXPECT_EQ(static_cast<int>(soldiers.size()), level.allowance);
  for (const Ground& s : soldiers) {
    EXPECT_NEAR(s.z, edge, 0.05) << "soldier at x " << s.x;
    EXPECT_GE(s.x, x0 - 0.05);
    EXPECT_LE(s.x, x1 + 0.05);
  }
}

// In the battle framing the same far edge takes a stroke: level 9's soldiers,
// placed in front of the king, are sent out past its farthest gate.
TEST_F(FarGround, BattleStrokeSendsTheSoldiersPastTheFarthestGate) {
  const std::string name = "Level9";
  const LevelInfo level = ReadLevel(name);
  const double edge = 21;  // a metre beyond the gate at (0, 20)
  int battle = 0, end = 0;
  std::vector<json> script = Stroke(
      Line(level.king.x - 9, level.king.x - 9 + (level.allowance - 1) * 0.5 + 0.5, level.king.z + 4.5), 60, &battle);
  // A second into the battle the camera has moved to the battle framing.
  Append(script, Stroke(Line(-9, 9, edge), battle + 60, &end));
  const Outcome r = Play(script, end + 1, "battle", AssetsWithLevels({name}));
  EXPECT_EQ(Component(r.dump, name + "(Clone)", "Level").at("state").at("Phase"), "BATTLE");
  const std::vector<const json*> soldiers = ObjectsAt(r.dump, kSoldiers, true);
  ASSERT_FALSE(soldiers.empty());
  int sent = 0;
  for (const json* s : soldiers) {
    const json& target = FindComponent(*s, "OptimizedUnit")->at("state").at("navigationTarget");
    if (!target.is_array()) continue;  // a soldier already fighting may have died on the way
    EXPECT_NEAR(target[2].get<double>(), edge, 0.05);
    ++sent;
  }
  // The line is 18 m long: 37 spawn points, as many as there are soldiers.
  EXPECT_EQ(sent, static_cast<int>(soldiers.size())) << "every soldier has a point on the far line";
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, FarGround,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7",
                                           "Level8", "Level9", "Level10"));

// --- strokes over props -----------------------------------------------------------

struct PropStroke {
  std::string what;
  std::vector<Ground> stroke;
  bool somePlaced;  // the stroke also reaches clear ground
};

class GroundUnderProps : public DefenceScenario {};

TEST_F(GroundUnderProps, NoSoldierStandsInsideATreeOrARock) {
  const std::vector<Prop> props = ReadProps();
  ASSERT_FALSE(props.empty());
  // Tree2 stands at (11.2, -6), Rock3 at (12, 1), Rock2 at (8.5, -12) (behind
  // the tactic framing's near edge on a landscape screen, so not used).
  const std::vector<PropStroke> cases = {
      {"begun at the foot of a tree, drawn inwards", Line(11.2, 8.0, -6.0), true},
      {"begun just beside a tree trunk", Line(10.8, 8.0, -5.8), true},
      {"drawn across a tree", Line(9.5, 12.8, -6.0), true},
      {"begun on a rock, drawn inwards", Line(12.0, 9.0, 1.0), true},
      {"drawn round a tree at half a metre", Arc({11.2, -6.0}, 0.5, -90, 90), false},
  };
  for (const PropStroke& c : cases) {
    SCOPED_TRACE(c.what);
    int lift = 0;
    const std::vector<json> script = Stroke(c.stroke, 60, &lift);
    const Outcome r = Play(script, lift + 1, "prop", AssetsWithLevels({"Level1"}));
    const std::vector<Ground> soldiers = ActiveSoldiers(r.dump);
    if (c.somePlaced) {
      EXPECT_GE(soldiers.size(), 2u) << "the clear part of the stroke still places soldiers";
    }
    for (const Ground& s : soldiers)
      for (const Prop& p : props)
        EXPECT_GE(DistanceToFootprint(p, s), kSoldierRadius)
            << "soldier at (" << s.x << ", " << s.z << ") inside " << p.name;
  }
}

}  // namespace
