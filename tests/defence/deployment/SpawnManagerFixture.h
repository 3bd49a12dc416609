/*
 * Builds the scene in which soldier deployment is tested and plays finger strokes into it. Build
 * must run first: it fills the pointers the other helpers use and steps the first frame. Stroke
 * hands its world points to Touch, which projects them through the camera for TouchScreen; that
 * queues the touch in the manual input and steps one frame, so its effects can be read once the
 * call returns. The templates and materials are fixture members because Build gives out their
 * addresses, which have to hold for the whole test.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "defence/deployment/PlayerSoldierSpawnManager.h"
#include "defence/deployment/Soldier.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "defence/units/Health.h"
#include "defence/units/OptimizedUnit.h"
#include "defence/units/SoldierTargetSeeker.h"
#include "engine/core/Template.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace Game::Scripts::test {

// A defence scene reduced to what soldier deployment touches: a camera
// looking down at a floor tagged "Floor", a king, a level manager with one
// level template, the soldier and marker templates, and the spawn manager.
// Touches are given as world points on the floor and projected through the
// camera, as a finger would touch them.
class SpawnManagerTest : public ::testing::Test {
 protected:
  // Builds the scene and runs its first frame (pools made, level loaded).
  void Build(int allowance, float spacing = 0.5f, int anglesToSnap = 8) {
    w.world.AddSystem(&input);
    ui.Attach(w.world);
    physics.Attach(w.world);

    lh::GameObject* cam = w.world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<lh::Camera>();
    cam->transform().SetPosition(Vec3(0, 12, -6));
    cam->transform().LookAt(Vec3(0, 0, 0));

    lh::GameObject* floor = w.world.CreateObject("Ground");
    floor->SetTag("Floor");
    // The box is 0.1 thick and centred at -0.05, so its top lies at -0.05 + 0.05 = 0. Floor points
    // given with y 0 are therefore on the surface a finger would hit.
    floor->transform().SetPosition(Vec3(0, -0.05f, 0));
    floor->AddComponent<lh::BoxCollider>()->size = Vec3(100, 0.1f, 100);
    // The rock has a collider but no "Floor" tag, so a touch can also land on something that is
    // not the floor.
    lh::GameObject* rock = w.world.CreateObject("Rock");
    rock->transform().SetPosition(Vec3(4, 0.5f, -2));
    rock->AddComponent<lh::BoxCollider>();

    king = w.world.CreateObject("King");
    king->transform().SetPosition(Vec3(0, 0, -5));

    // The two looks are separate objects, so a test can tell which one a soldier wears by the
    // material's address as well as by its colour.
    normalLook.color = Color(0, 0, 1, 1);
    spawnLook.color = Color(0, 1, 0, 0.5f);
    lh::GameObject& soldierRoot = soldierTemplate.Root();
    soldierRoot.SetTag("Player");
    auto* body = soldierRoot.AddComponent<lh::MeshRenderer>();
    body->sharedMaterial.resource = &normalLook;
    auto* health = soldierRoot.AddComponent<Health>();
    health->maxHitPoints = 10;
    soldierRoot.AddComponent<SoldierTargetSeeker>();
    auto* unit = soldierRoot.AddComponent<OptimizedUnit>();
    unit->attackTag = "Enemy";
    unit->attackRange = 1.5f;
    unit->damage = 1;
    auto* death = soldierTemplate.CreateObject("DeathEffect")->AddComponent<lh::ParticleEffect>();
    death->duration = 0.5f;
    unit->deathEffect = death;
    auto* flash = soldierTemplate.CreateObject("VictoryEffect")->AddComponent<lh::ParticleEffect>();
    flash->duration = 30;
    unit->victoryEffect = flash;
    unit->renderingObjects = {soldierTemplate.CreateObject("Body")};
    auto* look = soldierRoot.AddComponent<Soldier>();
    look->normalMaterial.resource = &normalLook;
    look->spawnMaterial.resource = &spawnLook;
    look->meshRenderer = body;

    // The allowance goes into the level template before the closing Step loads the level from it.
    levelTemplate.Root().AddComponent<Level>()->maxAvailableSoldiers = allowance;
    levelManager = w.world.CreateObject("LevelManager")->AddComponent<LevelManager>();
    levelManager->levels = {lh::TemplateRef<Level>{&levelTemplate.Root()}};

    lh::GameObject* spawner = w.world.CreateObject("PlayerSoldierSpawnManager");
    line = spawner->AddComponent<lh::LineRenderer>();
    manager = spawner->AddComponent<PlayerSoldierSpawnManager>();
    manager->king = king;
    manager->spawnPointPrefab.root = &markerTemplate.Root();
    manager->soldierPrefab.root = &soldierTemplate.Root();
    manager->minPointDistance = 0.1f;
    manager->spawnPointDistance = spacing;
    manager->anglesToSnapSpawnedSoldier = anglesToSnap;
    // Everything above has to be wired by now, since this frame is the first to run the
    // components.
    w.Step();
  }

  // One frame with the first finger at a floor point.
  void Touch(lh::TouchPhase phase, Vec3 floorPoint) {
    // Only x and y are kept: the projection's third component has no place in a touch position.
    const Vec3 s = camera->WorldToScreenPoint(floorPoint);
    TouchScreen(phase, Vec2(s.x, s.y));
  }
  void TouchScreen(lh::TouchPhase phase, Vec2 screen) {
    manual.TouchAt(0, phase, screen);
    w.Step();
  }
  // A whole stroke through the points, lifted at the last one.
  void Stroke(const std::vector<Vec3>& floorPoints) {
    // A stroke takes one frame more than it has points: three points give Began, Moved, Moved and
    // then Ended at the third point again. The list must not be empty, because back() needs an
    // element.
    for (std::size_t i = 0; i < floorPoints.size(); ++i)
      Touch(i == 0 ? lh::TouchPhase::Began : lh::TouchPhase::Moved, floorPoints[i]);
    Touch(lh::TouchPhase::Ended, floorPoints.back());
  }

  // Usable only after Build, as both the manager pointer and the loaded level are dereferenced
  // unchecked.
  Level& CurrentLevel() const { return *levelManager->CurrentLevel(); }
  std::vector<OptimizedUnit*> Soldiers() const { return manager->ActiveSoldiers(); }
  static Vec3 NavigationTarget(OptimizedUnit& unit) {
    // Reads the field by name through reflection, from the unit's Component base pointer. The
    // lookup is not checked, so renaming the field breaks this helper at run time and not at
    // compile time.
    return *static_cast<Vec3*>(unit.Type().FindField("navigationTarget")->address(static_cast<lh::Component*>(&unit)));
  }

  lh::test::TestWorld w;
  lh::ManualInput manual;
  // Input takes the address of manual, which is why manual is declared first.
  lh::Input input{&manual};
  lh::UiSystem ui;
  lh::PhysicsWorld physics;
  lh::Material normalLook, spawnLook;
  lh::Template soldierTemplate{"Soldier"};
  lh::Template markerTemplate{"SpawnPoint"};
  lh::Template levelTemplate{"Level 1"};
  lh::Camera* camera = nullptr;
  lh::GameObject* king = nullptr;
  LevelManager* levelManager = nullptr;
  lh::LineRenderer* line = nullptr;
  PlayerSoldierSpawnManager* manager = nullptr;
};

// Compares axis by axis, so each coordinate may be off by the tolerance on its own. A failure does
// not stop the calling test.
inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 2e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace Game::Scripts::test
