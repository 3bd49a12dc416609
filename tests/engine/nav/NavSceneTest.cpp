/*
 * Tests which colliders and obstacles of a scene become navigation input, when the mesh is built
 * or dropped, and how agents walk on it. BuildField makes one shared scene: the gathering test
 * reads the boxes taken from it, and the scene test loads it and walks its unit round the wall.
 * The other walking tests use plain fields. Each walk sets a destination, steps the world until
 * the agent has no path left, and then measures the remaining distance on the ground plane.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavTestSupport.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace lh {
namespace {

using test::AddSolid;
using test::FlatDistance;
using test::NavWorld;
using test::Solid;

GameObject* Cube(World& w, const char* name, Vec3 position, Vec3 scale) {
  GameObject* o = AddSolid(w, Solid::Cube, name);
  o->transform().SetPosition(position);
  o->transform().SetLocalScale(scale);
  return o;
}

// A 40 x 40 ground, a 10 m wall across the middle (z = 0, x in [-5, 5]) and
// the things the mesh must leave out.
void BuildField(World& w) {
  // The gathering test reads its results by index as ground, wall, lift, ball, which is the order
  // of creation here. Keep that order when adding scenery.
  GameObject* ground = AddSolid(w, Solid::Ground, "Ground");
  ground->transform().SetLocalScale(Vec3(4, 1, 4));
  Cube(w, "Wall", Vec3(0, 1, 0), Vec3(10, 2, 1));
  // The trigger, the falling box and the switched-off box stand clear of everything else, because
  // the scene test samples the ground at their centers.
  Cube(w, "Trigger", Vec3(8, 1, 8), Vec3(2, 2, 2))->GetComponent<BoxCollider>()->isTrigger = true;
  Cube(w, "Falling", Vec3(-8, 1, -8), Vec3(2, 2, 2))->AddComponent<Rigidbody>();
  // A kinematic body still counts as scenery, unlike the dynamic one above. The center at 0.25
  // with a height of 0.5 stands the lift on the ground.
  Cube(w, "Lift", Vec3(-8, 0.25f, 8), Vec3(2, 0.5f, 2))->AddComponent<Rigidbody>()->isKinematic = true;
  Cube(w, "Off", Vec3(8, 1, -8), Vec3(2, 2, 2))->GetComponent<BoxCollider>()->SetEnabled(false);
  Cube(w, "Hidden", Vec3(14, 1, -14), Vec3(2, 2, 2))->SetActive(false);
  GameObject* ball = AddSolid(w, Solid::Ball, "Ball");
  ball->transform().SetPosition(Vec3(-12, 1, 0));
  ball->transform().SetLocalScale(Vec3(2, 2, 2));
  // A unit: its own collider is not scenery.
  GameObject* unit = AddSolid(w, Solid::Capsule, "Unit");
  unit->transform().SetPosition(Vec3(0, 1, -6));
  // The 2 m capsule has its pivot in the middle, so an offset of 1 matches its start at y = 1.
  unit->AddComponent<NavMeshAgent>()->baseOffset = 1;
  // A rock turned 45 degrees that only marks its footprint as unwalkable.
  GameObject* rock = w.CreateObject("Rock");
  rock->transform().SetPosition(Vec3(12, 1, 0));
  rock->transform().SetEulerAngles(Vec3(0, 45, 0));
  rock->AddComponent<NavMeshObstacle>()->size = Vec3(4, 2, 1);
}

TEST(NavGeometry, GathersStaticSolidCollidersAndObstacles) {
  test::TestWorld t;
  BuildField(t.world);
  const NavInputGeometry g = GatherSceneGeometry(t.world);
  // Ground, wall, kinematic lift, ball; not the trigger, the falling box, the
  // switched-off or hidden ones, or the unit.
  ASSERT_EQ(g.walkable.size(), 4u);
  // The fatal size check above must stay in front of these indexed reads.
  const NavBox& ground = g.walkable[0];
  // The slab is 10 m wide and scaled by 4, which gives 40 m and a half extent of 20.
  EXPECT_NEAR(ground.halfExtents.x, 20.0f, 1e-4f);
  EXPECT_NEAR(ground.halfExtents.z, 20.0f, 1e-4f);
  EXPECT_NEAR(ground.center.y + ground.halfExtents.y, 0.0f, 1e-4f);  // top at y = 0
  EXPECT_NEAR(g.walkable[1].halfExtents.x, 5.0f, 1e-4f);
  EXPECT_NEAR(g.walkable[2].center.x, -8.0f, 1e-4f);
  EXPECT_NEAR(g.walkable[3].halfExtents.y, 1.0f, 1e-4f);  // radius 0.5 scaled by 2
  ASSERT_EQ(g.obstacles.size(), 1u);
  // The extents are halves of the size in the obstacle's own axes, so the long side of 4 gives 2
  // and the turn shows up only in the rotation.
  EXPECT_NEAR(g.obstacles[0].halfExtents.x, 2.0f, 1e-4f);
  EXPECT_NEAR(Quat::Angle(g.obstacles[0].rotation, Quat::Euler(0, 45, 0)), 0.0f, 0.01f);
}

TEST(NavScene, LoadedSceneGetsItsMeshAndAgentsWalkRoundTheWall) {
  NavWorld n;
  // A name other than "Field" leaves the world empty; the end of the test relies on that when it
  // loads "Empty".
  n.w.world.SetSceneLoader([](World& w, const std::string& name) {
    if (name == "Field") BuildField(w);
  });
  // Nothing here asks for a build, so the mesh has to come from the load itself.
  n.w.world.LoadSceneNow("Field");
  ASSERT_TRUE(n.nav.HasMesh());
  EXPECT_EQ(n.nav.AgentCount(), 1);

  // The turned rock's footprint is cut out along its long axis, not across it.
  Vec3 hit;
  // Both points lie 1.5 m from the rock's center at (12, 0), since 1.06 on each axis is 1.5 on the
  // diagonal. The first is on the long axis, inside the half length of 2 and 0.5 m from the
  // nearest edge, so a search range of 0.3 finds no way out. The second is on the short axis,
  // where the half width is 0.5, and so 1 m clear of the rock.
  EXPECT_FALSE(n.nav.SamplePosition(Vec3(13.06f, 0, -1.06f), 0.3f, hit));
  EXPECT_TRUE(n.nav.SamplePosition(Vec3(13.06f, 0, 1.06f), 0.3f, hit));
  // Trigger, falling box and switched-off collider leave the ground walkable.
  for (Vec3 p : {Vec3(8, 0, 8), Vec3(-8, 0, -8), Vec3(8, 0, -8)}) {
    EXPECT_TRUE(n.nav.SamplePosition(p, 0.2f, hit)) << p.x << "," << p.z;
    EXPECT_NEAR(hit.y, 0.0f, 0.01f);
  }

  GameObject* unit = n.w.world.Find("Unit");
  auto* a = unit->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(unit->transform().Position().y, 1.0f, 0.01f);  // pivot base offset above the ground
  ASSERT_TRUE(a->SetDestination(Vec3(0, 0, 6)));
  bool crossedWall = false;
  const bool arrived = n.StepUntil(
      [&] {
        const Vec3 p = unit->transform().Position();
        // StepUntil runs this after every frame, so it also watches the whole route. The wall's
        // half sizes are 0.5 and 5; the extra 0.3 makes the pivot keep its distance from the faces
        // too.
        crossedWall |= std::fabs(p.z) < 0.5f + 0.3f && std::fabs(p.x) < 5.0f + 0.3f;
        return !a->hasPath();
      },
      20.0);
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(crossedWall);
  // A path that was merely lost would end the wait as well, so only this distance proves the
  // arrival.
  EXPECT_LT(FlatDistance(unit->transform().Position(), Vec3(0, 0, 6)), 0.1f);

  // A new scene without ground: no mesh, nobody left in the crowd.
  n.w.world.LoadSceneNow("Empty");
  EXPECT_FALSE(n.nav.HasMesh());
  EXPECT_EQ(n.nav.AgentCount(), 0);
  // Frames must still run when there is no mesh.
  n.w.Step(5);
}

TEST(NavScene, DestroyedAgentLeavesTheCrowdOthersWalkOn) {
  NavWorld n;
  // The mesh is built before the agents exist, so both can take a destination as soon as they are
  // created.
  ASSERT_TRUE(n.BuildField());
  NavMeshAgent* a = n.Agent(Vec3(-10, 0, 0), "a");
  NavMeshAgent* b = n.Agent(Vec3(-10, 0, 3), "b");
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, 0)));
  ASSERT_TRUE(b->SetDestination(Vec3(10, 0, 3)));
  n.w.StepSeconds(1.0);
  n.w.world.Destroy(&a->gameObject());
  // The count is read after a frame, which gives the destruction time to take effect. The pointer
  // a must not be used from here on.
  n.w.Step();
  EXPECT_EQ(n.nav.AgentCount(), 1);
  EXPECT_TRUE(n.StepUntil([&] { return !b->hasPath(); }, 10.0));
  EXPECT_LT(FlatDistance(b->transform().Position(), Vec3(10, 0, 3)), 0.1f);
}

TEST(NavScene, RebuildCutsANewObstacleAndAgentsKeepTheirWay) {
  NavWorld n;
  n.w.world.SetSceneLoader([](World& w, const std::string&) {
    AddSolid(w, Solid::Ground, "Ground")->transform().SetLocalScale(Vec3(4, 1, 4));
  });
  n.w.world.LoadSceneNow("Field");
  NavMeshAgent* a = n.Agent(Vec3(0, 0, -10));
  ASSERT_TRUE(a->SetDestination(Vec3(0, 0, 10)));
  n.w.StepSeconds(1.0);
  // The block will reach from z = -1 to 1. The agent must be moving but still well short of it
  // when the mesh changes.
  ASSERT_LT(a->transform().Position().z, -4.0f);

  GameObject* block = n.w.world.CreateObject("Block");
  block->transform().SetPosition(Vec3(0, 1, 0));
  block->AddComponent<NavMeshObstacle>()->size = Vec3(6, 2, 2);
  // The obstacle exists only as a component in the world, so the rebuild has to gather the scene
  // again to see it.
  ASSERT_TRUE(n.nav.Rebuild());
  EXPECT_TRUE(a->isOnNavMesh());
  // The destination is not set a second time; the agent has to carry it over to the new mesh.
  EXPECT_TRUE(a->hasPath());
  bool enteredBlock = false;
  EXPECT_TRUE(n.StepUntil(
      [&] {
        const Vec3 p = a->transform().Position();
        // The block's half sizes are 3 and 1, with 0.2 added for clearance. The old straight route
        // along x = 0 would run through its middle.
        enteredBlock |= std::fabs(p.x) < 3.2f && std::fabs(p.z) < 1.2f;
        return !a->hasPath();
      },
      15.0));
  EXPECT_FALSE(enteredBlock);
  EXPECT_LT(FlatDistance(a->transform().Position(), Vec3(0, 0, 10)), 0.1f);
}

TEST(NavScene, AgentsEnabledBeforeTheSystemJoinAtTheNextBuild) {
  test::TestWorld t;
  AddSolid(t.world, Solid::Ground, "Ground");
  GameObject* o = t.world.CreateObject("early");
  o->transform().SetPosition(Vec3(1, 0.5f, 1));
  auto* a = o->AddComponent<NavMeshAgent>();
  NavSystem nav;
  t.world.AddSystem(&nav);
  // Adding the system does not build a mesh, so the agent has nothing to stand on yet.
  EXPECT_FALSE(a->isOnNavMesh());
  ASSERT_TRUE(nav.Rebuild(t.world));
  EXPECT_TRUE(a->isOnNavMesh());
  // Joining the mesh also moves the object: it started at y = 0.5 and is set down on the ground.
  EXPECT_NEAR(o->transform().Position().y, 0.0f, 0.01f);
  // The system is declared after the world and is therefore destroyed first, so the objects are
  // cleared and the system is removed while both still exist.
  t.world.Clear();
  t.world.RemoveSystem(&nav);
}

TEST(NavTypes, RegistersAgentAndObstacleWithTheirFields) {
  TypeRegistry r;
  RegisterNavTypes(r);
  const TypeInfo* agent = r.Find("NavMeshAgent");
  ASSERT_NE(agent, nullptr);
  // These are settings and must be saved with a scene; the second list is runtime state, which
  // must be readable by name but not saved.
  for (const char* f :
       {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "height", "autoBraking"}) {
    const FieldInfo* info = agent->FindField(f);
    ASSERT_NE(info, nullptr) << f;
    EXPECT_TRUE(info->Serialized()) << f;
  }
  for (const char* f : {"destination", "isStopped", "remainingDistance", "velocity", "hasPath"}) {
    const FieldInfo* info = agent->FindField(f);
    ASSERT_NE(info, nullptr) << f;
    EXPECT_FALSE(info->Serialized()) << f;
  }
  const TypeInfo* obstacle = r.Find("NavMeshObstacle");
  ASSERT_NE(obstacle, nullptr);
  EXPECT_NE(obstacle->FindField("size"), nullptr);
  EXPECT_NE(obstacle->FindField("center"), nullptr);
}

}  // namespace
}  // namespace lh
