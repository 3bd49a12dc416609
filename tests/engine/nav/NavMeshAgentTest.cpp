/*
 * Builds navigation meshes over small test scenes and walks agents across them. The first tests
 * look at the mesh itself: its height, the hole round an obstacle, the length of a path and
 * geometry that is refused. The agent tests share a pattern: build the field, create an agent,
 * give it a destination, step the world until hasPath turns false or a time limit passes, then
 * compare where it stands. The mesh comes before the agents there, because an agent joins it on
 * creation, without a step. Distances are compared with small allowances, since the mesh only
 * approximates the geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "NavTestSupport.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"

namespace lh {
namespace {

using test::FlatDistance;
using test::NavWorld;

// A 4 x 2 x 4 m block in the middle of the field, right across the straight line.
const NavBox kBlock{Vec3(0, 1, 0), Vec3(2, 1, 2), Quat()};

// Looks at the footprint alone, x and z. It uses neither the centre nor the rotation of kBlock, so
// it holds only while the block is centred on x = z = 0 and not turned. The margin widens every
// side: with 0.2 the limit in x is 2 + 0.2 = 2.2.
bool InsideBlock(Vec3 p, float margin) {
  return std::fabs(p.x) < kBlock.halfExtents.x + margin && std::fabs(p.z) < kBlock.halfExtents.z + margin;
}

TEST(NavMesh, FlatFieldHasItsSurfaceAtTheFloorAndAHoleAtTheObstacle) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField({kBlock}));
  Vec3 hit;
  ASSERT_TRUE(n.nav.SamplePosition(Vec3(7, 1, -5), 2, hit));
  // The surface may lie a few centimetres off the floor, while x and z must come back as asked,
  // because there is mesh straight below the point.
  EXPECT_NEAR(hit.y, 0.0f, 0.06f);
  EXPECT_NEAR(hit.x, 7.0f, 1e-3f);
  EXPECT_NEAR(hit.z, -5.0f, 1e-3f);
  // Inside the block's footprint there is no mesh; its edge lies an agent radius out.
  EXPECT_FALSE(n.nav.SamplePosition(Vec3(0, 0, 0), 1.5f, hit));
  // The nearest edge is on the +z side: the block's face at 2.0 plus the agent radius 0.5 gives
  // 2.5, and 0.3 is allowed for the coarseness of the grid, so z must be at least 2.2.
  ASSERT_TRUE(n.nav.SamplePosition(Vec3(0, 0, 1.9f), 3, hit));
  EXPECT_GE(hit.z, 2.0f + 0.5f - 0.3f);
  // Going round the block is longer than the straight line through it.
  float length = 0;
  ASSERT_TRUE(n.nav.PathLength(Vec3(0, 0, -8), Vec3(0, 0, 8), length));
  // Straight through would be 16 m. Round corners at (2.5, -2.5) and (2.5, 2.5) the way is about
  // 6.04 + 5 + 6.04 = 17.1 m; the upper limit rules out a needless detour.
  EXPECT_GT(length, 17.0f);
  EXPECT_LT(length, 24.0f);
}

// Empty geometry is not an error: Build returns false without throwing. An agent created
// afterwards refuses destinations and keeps its place.
TEST(NavMesh, NoWalkableGeometryGivesNoMeshAndAgentsStayOff) {
  NavWorld n;
  EXPECT_FALSE(n.nav.Build(NavInputGeometry{}));
  EXPECT_FALSE(n.nav.HasMesh());
  NavMeshAgent* a = n.Agent(Vec3(1, 0, 1));
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 5)));
  n.w.Step(10);
  EXPECT_EQ(a->transform().Position(), Vec3(1, 0, 1));
}

// Ground spread or scaled beyond any voxel grid would overflow its cell
// counts; the scene is refused by name instead of silently having no mesh
// (no agent would ever move and its level could never be won).
TEST(NavMesh, GroundNoGridCanHoldStopsTheSceneByName) {
  struct Case {
    const char* what;
    std::vector<std::pair<Vec3, Vec3>> grounds;  // position, scale of each 10 x 10 m slab
    std::string message;
  };
  // The messages print the bounds of the slabs. In the second case half a slab is 5 m, and 5 *
  // 2147483648 gives the 1.07374e+10 on both sides; the sign of the scale drops out.
  const Case cases[] = {
      {"a slab at 3e38 m", {{Vec3(0, 0, 0), Vec3(1, 1, 1)}, {Vec3(0, 0, 3e38f), Vec3(1, 1, 1)}},
       "scene \"Far\": the navigation mesh cannot be built: the walkable geometry spans more than 1000000 m "
       "(from [-5, -0.02, -5] to [5, 0, 3e+38])"},
      {"a slab scaled by -2147483648",
       {{Vec3(0, 0, 0), Vec3(-2147483648.0f, 1, 1)}},
       "scene \"Far\": the navigation mesh cannot be built: the walkable geometry spans more than 1000000 m "
       "(from [-1.07374e+10, -0.02, -5] to [1.07374e+10, 0, 5])"},
      // Where a parent scaled 1000 times puts a child 100 km out: each value in range.
      {"two slabs 100000 km apart",
       {{Vec3(0, 0, 0), Vec3(1, 1, 1)}, {Vec3(1e8f, 0, 0), Vec3(1, 1, 1)}},
       "scene \"Far\": the navigation mesh cannot be built: the walkable geometry spans more than 1000000 m "
       "(from [-5, -0.02, -5] to [1e+08, 0, 5])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavWorld n;
    // Set before the build because the message names the active scene.
    n.w.world.SetActiveSceneName("Far");
    for (const auto& [position, scale] : c.grounds) {
      GameObject* g = test::AddSolid(n.w.world, test::Solid::Ground, "ground");
      g->transform().SetPosition(position);
      g->transform().SetLocalScale(scale);
    }
    try {
      n.nav.Rebuild(n.w.world);
      ADD_FAILURE() << "built a mesh";
    } catch (const NavBuildError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A refused build leaves no mesh behind, the same state as for empty geometry.
    EXPECT_FALSE(n.nav.HasMesh());
  }
}

// A plain TestWorld without a nav system, so the agent has nothing to join. Requests return false,
// Stop and Resume are still accepted, and stepping leaves the object at its height of 2.
TEST(NavMeshAgent, WithoutANavSystemOnlyHoldsItsSettings) {
  test::TestWorld t;
  GameObject* o = t.world.CreateObject("lonely");
  o->transform().SetPosition(Vec3(1, 2, 3));
  auto* a = o->AddComponent<NavMeshAgent>();
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 5)));
  EXPECT_FALSE(a->Warp(Vec3(0, 0, 0)));
  a->Stop();
  a->Resume();
  t.Step(5);
  EXPECT_EQ(o->transform().Position(), Vec3(1, 2, 3));
  EXPECT_FALSE(a->hasPath());
}

// One combination of settings for the arrival test. The 1.0 m run has auto-braking off, so it
// covers arriving without slowing down first.
struct ArrivalCase {
  float stoppingDistance;
  bool autoBraking;
};

class AgentArrival : public testing::TestWithParam<ArrivalCase> {};

// Start and goal lie on opposite sides of the block at x = 0.3, so the straight line between them
// is blocked. Being off the centre makes the way round on the +x side the shorter one instead of a
// tie.
TEST_P(AgentArrival, WalksAroundTheObstacleAndStopsWithinStoppingDistance) {
  const ArrivalCase c = GetParam();
  NavWorld n;
  ASSERT_TRUE(n.BuildField({kBlock}));
  NavMeshAgent* a = n.Agent(Vec3(0.3f, 0, -8));
  a->stoppingDistance = c.stoppingDistance;
  a->autoBraking = c.autoBraking;
  ASSERT_TRUE(a->isOnNavMesh());
  const Vec3 goal(0.3f, 0, 8);
  ASSERT_TRUE(a->SetDestination(goal));
  EXPECT_NEAR(a->destination().x, goal.x, 1e-3f);

  Transform& tr = a->transform();
  bool enteredBlock = false;
  bool turnedTooFast = false;
  float widest = 0;
  bool facedVelocity = false;
  Quat previous = tr.Rotation();
  // The callback is the stop condition and also a probe that runs along the whole walk. The flags
  // gather with |=, so a single bad frame is enough to fail the checks after the loop.
  const bool arrived = n.StepUntil(
      [&] {
        const Vec3 p = tr.Position();
        // The margin of 0.2 is less than the agent radius 0.5, so cutting a corner slightly is
        // accepted but touching the block's faces is not.
        enteredBlock |= InsideBlock(p, 0.2f);
        widest = std::max(widest, std::fabs(p.x));
        // The most one frame may turn is angularSpeed times the frame length; 0.01 is added for
        // rounding.
        turnedTooFast |= Quat::Angle(previous, tr.Rotation()) > a->angularSpeed * test::TestWorld::kFrame + 0.01f;
        previous = tr.Rotation();
        const Vec3 v = a->velocity();
        // Facing is judged only above 2 m/s, as the direction of a tiny velocity says little. A
        // dot product over 0.98 means within about 11.5 degrees, and one such frame is enough.
        if (Vec3(v.x, 0, v.z).Length() > 2.0f && Vec3::Dot(tr.Forward(), Vec3(v.x, 0, v.z).Normalized()) > 0.98f)
          facedVelocity = true;
        // The agent drops its path on arrival, so this is the signal that ends the walk.
        return !a->hasPath();
      },
      15.0);
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(enteredBlock);
  EXPECT_GT(widest, 2.0f);  // it went round, not through
  EXPECT_FALSE(turnedTooFast);
  EXPECT_TRUE(facedVelocity);
  // With a stopping distance of 0 the limit becomes 0.05 m, because a walk in whole frames rarely
  // ends exactly on the goal.
  EXPECT_LE(a->remainingDistance(), std::max(c.stoppingDistance, 0.05f));

  // It comes to rest within its stopping distance, short of or at the goal, and stays.
  n.w.StepSeconds(1.5);
  // The path may end while the agent still has speed, so its resting place is taken 1.5 s later.
  const Vec3 rest = tr.Position();
  EXPECT_LE(FlatDistance(rest, goal), c.stoppingDistance + 0.1f);
  // The walk goes towards +z, so this limits overshoot to 0.1 m. The distance check alone would
  // let the 1.0 m case come to rest up to 1.1 m beyond the goal.
  EXPECT_LT(rest.z, goal.z + 0.1f);
  EXPECT_NEAR(rest.y, 0.0f, 0.06f);
  n.w.StepSeconds(1.0);
  EXPECT_LT(Vec3::Distance(tr.Position(), rest), 1e-3f);
  EXPECT_LT(a->velocity().Length(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(StoppingDistances, AgentArrival,
                         testing::Values(ArrivalCase{0.0f, true}, ArrivalCase{0.5f, true}, ArrivalCase{2.0f, true},
                                         ArrivalCase{1.0f, false}));

TEST(NavMeshAgent, BrakingWithoutOvershootStopsNearStoppingDistance) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  a->stoppingDistance = 3.0f;
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
  n.w.StepSeconds(10);
  // Auto-braking comes to rest at the stopping distance, not well inside it.
  const float gap = FlatDistance(a->transform().Position(), Vec3(10, 0, 0));
  // The upper limit shows that the agent got there, the lower one that it did not roll on: from
  // -10 towards 10 it should rest near x = 7.
  EXPECT_LE(gap, 3.0f);
  EXPECT_GT(gap, 2.5f);
}

// A way of switching an agent off and the matching way back on. These are plain function pointers,
// so the lambdas passed in cannot capture anything.
struct SwitchOff {
  const char* name;
  void (*off)(NavMeshAgent&);
  void (*on)(NavMeshAgent&);
};

class SwitchedOffAgent : public testing::TestWithParam<SwitchOff> {};

TEST_P(SwitchedOffAgent, StaysWhereItIsAndRejoinsThere) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
  n.w.StepSeconds(1.0);
  const Vec3 stop = a->transform().Position();
  // Makes sure the agent has covered more than 1 m; otherwise standing still later would prove
  // nothing.
  ASSERT_GT(stop.x, -9.0f);

  // Switching off acts at once, with no step in between: the agent leaves the mesh and the crowd
  // and loses its path and velocity.
  GetParam().off(*a);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->velocity(), Vec3());
  EXPECT_FALSE(a->SetDestination(Vec3(10, 0, 0)));
  EXPECT_EQ(n.nav.AgentCount(), 0);
  n.w.StepSeconds(2.0);
  EXPECT_EQ(a->transform().Position(), stop);

  GetParam().on(*a);
  EXPECT_TRUE(a->isOnNavMesh());
  // Rejoining may shift the agent slightly onto the mesh surface, hence 0.06 instead of an exact
  // match.
  EXPECT_LT(Vec3::Distance(a->transform().Position(), stop), 0.06f);
  n.w.StepSeconds(1.0);
  EXPECT_LT(Vec3::Distance(a->transform().Position(), stop), 0.06f);  // the old destination is gone
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
  EXPECT_TRUE(n.StepUntil([&] { return !a->hasPath(); }, 10.0));
  EXPECT_LT(FlatDistance(a->transform().Position(), Vec3(10, 0, 0)), 0.1f);
}

// The last argument supplies the suffix of each test name, so the names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Ways, SwitchedOffAgent,
                         testing::Values(SwitchOff{"component", [](NavMeshAgent& a) { a.SetEnabled(false); },
                                                   [](NavMeshAgent& a) { a.SetEnabled(true); }},
                                         SwitchOff{"object", [](NavMeshAgent& a) { a.gameObject().SetActive(false); },
                                                   [](NavMeshAgent& a) { a.gameObject().SetActive(true); }}),
                         [](const testing::TestParamInfo<SwitchOff>& i) { return std::string(i.param.name); });

TEST(NavMeshAgent, DisabledFromTheStartNeverMoves) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  GameObject* o = n.w.world.CreateObject("idle");
  o->SetActive(false);  // as a scene or template brings it in: the agent switched off before it wakes
  o->transform().SetPosition(Vec3(2, 1, 2));  // off the surface: an enabled agent would snap down
  auto* a = o->AddComponent<NavMeshAgent>();
  // The order matters: the agent is disabled while its object is still inactive, so activating the
  // object does not put it on the mesh. Had it been enabled at that moment, its height would have
  // changed from 1 to about 0.
  a->SetEnabled(false);
  o->SetActive(true);
  EXPECT_FALSE(a->SetDestination(Vec3(8, 0, 8)));
  n.w.StepSeconds(1.0);
  EXPECT_EQ(o->transform().Position(), Vec3(2, 1, 2));
}

// A starting place and whether the mesh is expected to be within reach of it.
struct Placement {
  const char* name;
  Vec3 position;
  bool onMesh;
};

class AgentPlacement : public testing::TestWithParam<Placement> {};

TEST_P(AgentPlacement, OffMeshPositionSnapsToTheNearestMeshPoint) {
  const Placement c = GetParam();
  NavWorld n;
  ASSERT_TRUE(n.BuildField({kBlock}));
  NavMeshAgent* a = n.Agent(c.position);
  // No step has run yet: creating the agent already decides whether it is on the mesh and moves it
  // there.
  EXPECT_EQ(a->isOnNavMesh(), c.onMesh);
  const Vec3 p = a->transform().Position();
  // Out of reach of the mesh, the agent is left exactly where it was put and takes no destination.
  if (!c.onMesh) {
    EXPECT_EQ(p, c.position);
    EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 5)));
    return;
  }
  Vec3 expected;
  // The mesh's own nearest-point search serves as the reference, so the expected place need not be
  // worked out by hand for each case.
  ASSERT_TRUE(n.nav.SamplePosition(c.position, 10, expected));
  EXPECT_LT(Vec3::Distance(p, expected), 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 0.06f);
  // This matters for inside_obstacle, which starts at z = 1.5 within the block. The edge lies
  // about 0.5 out, and a margin of 0.3 leaves 0.2 for the grid.
  EXPECT_FALSE(InsideBlock(p, 0.3f));
  // Once on the mesh it stays put without a destination.
  n.w.StepSeconds(0.5);
  EXPECT_LT(Vec3::Distance(a->transform().Position(), p), 1e-3f);
}

// beyond_edge and far_away mark the two sides of the reach: x = 22 is still pulled onto the mesh,
// (80, 80) is not.
INSTANTIATE_TEST_SUITE_P(Places, AgentPlacement,
                         testing::Values(Placement{"above", Vec3(6, 1.5f, 6), true},
                                         Placement{"below", Vec3(-6, -2, 3), true},
                                         Placement{"inside_obstacle", Vec3(0.2f, 0, 1.5f), true},
                                         Placement{"beyond_edge", Vec3(22, 0, 0), true},
                                         Placement{"far_away", Vec3(80, 0, 80), false}),
                         [](const testing::TestParamInfo<Placement>& i) { return std::string(i.param.name); });

TEST(NavMeshAgent, StopBrakesAndHoldsResumeWalksOn) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  const Vec3 goal(10, 0, 0);
  ASSERT_TRUE(a->SetDestination(goal));
  n.w.StepSeconds(1.5);
  // Stopping has to be tested from real speed, or the braking below would go unseen.
  ASSERT_GT(a->velocity().Length(), 2.0f);

  a->Stop();
  EXPECT_TRUE(a->isStopped());
  n.w.StepSeconds(1.0);
  // Taken after a second of braking, since Stop slows the agent down and does not freeze it on the
  // spot.
  const Vec3 held = a->transform().Position();
  EXPECT_LT(a->velocity().Length(), 1e-2f);
  n.w.StepSeconds(1.0);
  EXPECT_LT(Vec3::Distance(a->transform().Position(), held), 0.01f);
  // Unlike switching the agent off, Stop keeps the path and the destination, which is what lets
  // Resume walk on without a new request.
  EXPECT_TRUE(a->hasPath());
  EXPECT_LT(FlatDistance(a->destination(), goal), 1e-3f);
  // A new destination while stopped is kept but does not start it.
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 2)));
  n.w.StepSeconds(0.5);
  EXPECT_LT(Vec3::Distance(a->transform().Position(), held), 0.01f);

  a->Resume();
  EXPECT_FALSE(a->isStopped());
  // After Resume the agent goes to the destination given while it was stopped, (10, 0, 2), not to
  // the first one.
  EXPECT_TRUE(n.StepUntil([&] { return !a->hasPath(); }, 10.0));
  EXPECT_LT(FlatDistance(a->transform().Position(), Vec3(10, 0, 2)), 0.1f);
}

TEST(NavMeshAgent, NothingMovesWhileGameTimeIsStopped) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
  n.w.StepSeconds(0.5);
  const Vec3 p = a->transform().Position();
  n.w.world.SetTimeScale(0);
  // Frames still pass, but with a time scale of 0 they carry no game time. The match is exact
  // although the agent has a path and was already walking.
  n.w.Step(30);
  EXPECT_EQ(a->transform().Position(), p);
}

TEST(NavMeshAgent, MovedByGameCodeContinuesFromTheNewPlace) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  const Vec3 goal(10, 0, 0);
  ASSERT_TRUE(a->SetDestination(goal));
  n.w.StepSeconds(0.5);
  // Writes the transform directly, without telling the agent. The next step has to notice the jump
  // and go on from the new place, with the destination kept.
  a->transform().SetPosition(Vec3(5, 0, 6));
  n.w.Step();
  // 0.2 m leaves room for the walking done within that same step.
  EXPECT_LT(FlatDistance(a->transform().Position(), Vec3(5, 0, 6)), 0.2f);
  EXPECT_TRUE(n.StepUntil([&] { return !a->hasPath(); }, 10.0));
  EXPECT_LT(FlatDistance(a->transform().Position(), goal), 0.1f);

  // Put beyond the mesh's reach it stays there, off the mesh; back within reach it rejoins.
  a->transform().SetPosition(Vec3(80, 0, 80));
  // Ten steps must not drag the object back to its old place on the mesh; the position has to
  // match exactly.
  n.w.Step(10);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(a->transform().Position(), Vec3(80, 0, 80));
  a->transform().SetPosition(Vec3(-3, 0.5f, -3));
  n.w.Step();
  EXPECT_TRUE(a->isOnNavMesh());
  // Rejoining also settles the height, from 0.5 down to the surface at 0.
  EXPECT_LT(Vec3::Distance(a->transform().Position(), Vec3(-3, 0, -3)), 0.01f);
}

TEST(NavMeshAgent, WarpPlacesOnTheMeshAndDropsThePath) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
  n.w.Step(5);
  // Warp works without a step. The point is 4 m above the floor and is brought down to the mesh
  // below it.
  ASSERT_TRUE(a->Warp(Vec3(3, 4, 3)));
  EXPECT_LT(Vec3::Distance(a->transform().Position(), Vec3(3, 0, 3)), 0.06f);
  EXPECT_FALSE(a->hasPath());
  n.w.StepSeconds(1.0);
  // Standing still for a second shows that the old destination was dropped and not merely paused.
  EXPECT_LT(Vec3::Distance(a->transform().Position(), Vec3(3, 0, 3)), 0.06f);
  // No mesh lies within reach of this point, so the request is refused.
  EXPECT_FALSE(a->Warp(Vec3(200, 0, 200)));
}

TEST(NavMeshAgent, ChasesAMovingTargetUntilWithinStoppingDistance) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-15, 0, -15));
  a->stoppingDistance = 1.5f;
  // The target walks slower than the agent along a line; the agent is told its
  // place every frame, as units do while chasing.
  Vec3 target(0, 0, 10);
  // Asking for a new destination every frame must not hold the agent up, for instance by starting
  // its walk afresh each time.
  const bool caught = n.StepUntil(
      [&] {
        // The target moves at 1.5 m/s and halts at x = 15 after 10 s, so the agent has the second
        // half of the 20 s limit to close in on a standing target.
        target.x = std::min(target.x + 1.5f * test::TestWorld::kFrame, 15.0f);
        EXPECT_TRUE(a->SetDestination(target));
        // The stopping distance of 1.5 plus 0.1 of slack.
        return FlatDistance(a->transform().Position(), target) <= 1.6f;
      },
      20.0);
  EXPECT_TRUE(caught);
}

// A place asked for again after the mesh was rebuilt is looked up on the new
// mesh: here the block now stands on it, so the agent goes to its edge. So is
// the same place asked by an agent that never asked for it before, though
// another agent's lookup of it on the old mesh is still remembered.
TEST(NavMeshAgent, SamePlaceAskedAgainAfterARebuildIsFoundOnTheNewMesh) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0));
  NavMeshAgent* b = n.Agent(Vec3(-10, 0, 5));
  const Vec3 spot(0.5f, 0, 0.5f);
  ASSERT_TRUE(a->SetDestination(spot));
  EXPECT_LT(FlatDistance(a->destination(), spot), 1e-3f);
  n.w.Step(5);

  ASSERT_TRUE(n.BuildField({kBlock}));
  // The other agent asks first on purpose: once the first one had asked, its fresh lookup could
  // stand in for the remembered old one and this case would go untested. Both agents were created
  // before the rebuild and must accept destinations on the new mesh without a step.
  ASSERT_TRUE(b->SetDestination(spot));
  // The spot (0.5, 0.5) now lies under the block, so the destination has to move out to the edge,
  // about 0.5 from its faces.
  EXPECT_FALSE(InsideBlock(b->destination(), 0.4f));
  ASSERT_TRUE(a->SetDestination(spot));
  EXPECT_FALSE(InsideBlock(a->destination(), 0.4f));
  EXPECT_TRUE(n.StepUntil([&] { return !a->hasPath(); }, 10.0));
  EXPECT_FALSE(InsideBlock(a->transform().Position(), 0.4f));
  EXPECT_LT(FlatDistance(a->transform().Position(), a->destination()), 0.1f);
}

TEST(NavMeshAgent, SettingsComeFromTheTemplateAndShapeTheWalk) {
  NavWorld n;
  ASSERT_TRUE(n.BuildField());
  GameObject* proto = n.w.world.CreateObject("Runner");
  // The template stays inactive and never walks itself. Its settings must reach the copy through
  // Instantiate, and the copy joins the mesh when it is switched on.
  proto->SetActive(false);
  auto* p = proto->AddComponent<NavMeshAgent>();
  p->speed = 6;
  p->acceleration = 30;
  p->stoppingDistance = 2;
  GameObject* copy = n.w.world.Instantiate(*proto, Vec3(-10, 0, 5), Quat());
  copy->SetActive(true);
  auto* a = copy->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(a && a->isOnNavMesh());
  EXPECT_EQ(a->speed, 6.0f);
  EXPECT_EQ(a->stoppingDistance, 2.0f);
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 5)));
  float top = 0;
  // The callback returns false each time, so the full 2 s run while the top speed is recorded. At
  // an acceleration of 30 a speed of 6 takes about 6 / 30 = 0.2 s.
  n.StepUntil(
      [&] {
        top = std::max(top, a->velocity().Length());
        return false;
      },
      2.0);
  // More than 5 shows that the agent really walks at the template's speed; the upper limit shows
  // that it does not exceed it.
  EXPECT_GT(top, 5.0f);
  EXPECT_LE(top, 6.0f + 1e-3f);
}

TEST(NavCrowd, AgentsPassEachOtherAndGrowTheCrowdBeyondItsFirstSize) {
  NavSettings s;
  // Room for four at first, while the test adds ten, so the crowd has to grow as agents join.
  s.maxAgents = 4;
  NavWorld n(s);
  ASSERT_TRUE(n.BuildField());
  std::vector<NavMeshAgent*> agents;
  std::vector<Vec3> goals;
  // Two files of five walk head-on through each other.
  for (int i = 0; i < 5; ++i) {
    // Rows at z = -4, -2, 0, 2 and 4. Each has one agent at either end, and each agent's goal is
    // the other's starting place, so every pair meets head-on.
    const float z = -4.0f + 2.0f * static_cast<float>(i);
    agents.push_back(n.Agent(Vec3(-10, 0, z)));
    goals.push_back(Vec3(10, 0, z));
    agents.push_back(n.Agent(Vec3(10, 0, z)));
    goals.push_back(Vec3(-10, 0, z));
  }
  EXPECT_GE(n.nav.CrowdCapacity(), 10);
  // Checked once all ten exist, so agents that joined before the crowd grew must still be on the
  // mesh.
  for (std::size_t i = 0; i < agents.size(); ++i) {
    ASSERT_TRUE(agents[i]->isOnNavMesh()) << i;
    agents[i]->stoppingDistance = 0.5f;
    ASSERT_TRUE(agents[i]->SetDestination(goals[i]));
  }
  float closest = 1e9f;
  n.StepUntil(
      [&] {
        // Looks at each pair once a frame, 45 pairs for ten agents. Returning false keeps the walk
        // going for the whole 20 s.
        for (std::size_t i = 0; i < agents.size(); ++i)
          for (std::size_t j = i + 1; j < agents.size(); ++j)
            closest =
                std::min(closest, FlatDistance(agents[i]->transform().Position(), agents[j]->transform().Position()));
        return false;
      },
      20.0);
  // Radii 0.5: they brushed past but never walked through one another.
  EXPECT_GT(closest, 0.7f);
  // Each agent must have finished its path. The 1.5 m allows 1 m more than the stopping distance
  // of 0.5, for agents pushed aside by others.
  for (std::size_t i = 0; i < agents.size(); ++i) {
    EXPECT_FALSE(agents[i]->hasPath()) << i;
    EXPECT_LT(FlatDistance(agents[i]->transform().Position(), goals[i]), 1.5f) << i;
  }
}

}  // namespace
}  // namespace lh
