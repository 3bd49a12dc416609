#pragma once

#include <functional>
#include <memory>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace lh::test {

// A world with a navigation system: a flat 40 x 40 m field whose top is at y = 0,
// plus whatever obstacles a test adds.
struct NavWorld {
  explicit NavWorld(NavSettings settings = {}) : nav(settings) { w.world.AddSystem(&nav); }

  static NavBox Field(float half = 20) { return NavBox{Vec3(0, -0.05f, 0), Vec3(half, 0.05f, half), Quat()}; }

  bool BuildField(std::vector<NavBox> obstacles = {}) {
    NavInputGeometry g;
    g.walkable.push_back(Field());
    g.obstacles = std::move(obstacles);
    return nav.Build(g);
  }

  NavMeshAgent* Agent(Vec3 position, const char* name = "agent") {
    GameObject* o = w.world.CreateObject(name);
    o->transform().SetPosition(position);
    return o->AddComponent<NavMeshAgent>();
  }

  // Steps frames until done() or the game clock has run for seconds; true when done() held.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double until = w.world.time().time + seconds;
    while (w.world.time().time < until) {
      w.Step();
      if (done()) return true;
    }
    return false;
  }

  NavSystem nav;  // outlives the world's objects (declared first, destroyed last)
  TestWorld w;
};

// Scenery as the navigation sees it: colliders only, shaped like the scene's
// primitives. Cube: unit box; Ball: radius 0.5; Capsule: radius 0.5, 2 m tall;
// Ground: a 10 x 10 slab whose top is at the object's y.
enum class Solid { Cube, Ball, Capsule, Ground };

inline GameObject* AddSolid(World& world, Solid shape, const char* name) {
  GameObject* o = world.CreateObject(name);
  switch (shape) {
    case Solid::Cube:
      o->AddComponent<BoxCollider>();
      break;
    case Solid::Ball:
      o->AddComponent<SphereCollider>();
      break;
    case Solid::Capsule:
      o->AddComponent<CapsuleCollider>();
      break;
    case Solid::Ground: {
      auto* box = o->AddComponent<BoxCollider>();
      box->size = Vec3(10, 0.02f, 10);
      box->center = Vec3(0, -0.01f, 0);
      break;
    }
  }
  return o;
}

inline float FlatDistance(Vec3 a, Vec3 b) { return Vec3::Distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

}  // namespace lh::test
