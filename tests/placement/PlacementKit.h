#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/FxTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsSystem.h"
#include "placement/PlacementTypes.h"
#include "support/ScratchAssets.h"
#include "support/TestWorld.h"

namespace placement_test {

// The types a placement scene's files name: the engine modules its units use
// and placement mode's own.
inline lh::TypeRegistry MakeRegistry(void (*extraTypes)(lh::TypeRegistry&) = nullptr) {
  lh::TypeRegistry types;
  if (extraTypes) extraTypes(types);
  lh::RegisterPhysicsTypes(types);
  lh::RegisterNavTypes(types);
  lh::RegisterFxTypes(types);
  lh::RegisterAnimTypes(types);
  RegisterPlacementTypes(types);
  return types;
}

// An enemy with every part the dormant state touches: colliders, an agent,
// an audio source with a clip, an animator, a "Health" child and a spark
// effect below a child.
inline const char* kGruntTemplate = R"({
  "tag": "Enemy",
  "components": {
    "Unit": {"lives": 50, "damage": 5, "attackTag": "Knight"},
    "BoxCollider": {"size": [1, 2, 1]},
    "NavMeshAgent": {},
    "AudioSource": {"clip": "March"},
    "Animator": {}
  },
  "children": [
    {"name": "Health", "position": [0, 2.2, 0]},
    {"name": "Body", "components": {"Animator": {}}, "children": [
      {"name": "Sparks", "components": {"ParticleEffect": {}}}
    ]}
  ]
})";

// A world wired like a placement scene's: physics, the stored settings (in
// the scratch folder) and the assets of the scratch folder. Members are
// declared so that every system outlives the world.
class PlacementWorld {
 public:
  // extraTypes registers the types a test's scene names beside placement mode's.
  explicit PlacementWorld(const lh::test::ScratchAssets& scratch, void (*extraTypes)(lh::TypeRegistry&) = nullptr)
      : types(MakeRegistry(extraTypes)),
        prefs(scratch.Dir().parent_path() / "prefs.json"),
        db(std::make_unique<lh::AssetDatabase>(scratch.Dir(), types)),
        prefsSystem(w.world, prefs) {
    w.world.AddSystem(&physics);
    w.world.AddSystem(&prefsSystem);
    db->Attach(w.world);
  }

  // The ground: a 60 x 60 slab whose top is at y = 0, centred on the origin.
  lh::GameObject* AddGround() {
    lh::GameObject* o = w.world.CreateObject("Ground");
    o->transform().SetPosition(Vec3(0, -0.5f, 0));
    o->AddComponent<lh::BoxCollider>()->size = Vec3(60, 1, 60);
    return o;
  }

  lh::TypeRegistry types;
  lh::PhysicsWorld physics;
  lh::Prefs prefs;
  std::unique_ptr<lh::AssetDatabase> db;
  lh::test::TestWorld w;
  lh::PrefsSystem prefsSystem;
};

}  // namespace placement_test
