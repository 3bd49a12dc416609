#pragma once

#include <string>
#include <vector>

#include "common/Vec3.h"
#include "defence/units/EnemyTargetSeeker.h"
#include "defence/units/Health.h"
#include "defence/units/OptimizedUnit.h"
#include "defence/units/SoldierTargetSeeker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleEffect.h"

// Fighting units built in code for the defence tests: a root with Health, a
// target seeker and the unit, a "Body" child as its rendering object and a
// "DeathEffect" child whose duration is the death sequence's wait. No agent,
// animator, audio or collider unless a test adds them.
namespace Game::Scripts::test {

struct UnitSpec {
  std::string name = "Unit";
  std::string tag = "Untagged";
  std::string attackTag;
  Vec3 position;
  int maxHitPoints = 10;
  float attackRange = 1;
  float damage = 0;
  bool shouldMoveToEnemy = false;
  float deathDuration = 0.5f;
  bool enemySeeker = false;
  float toleranceRadius = 0;
};

// Fills root (a scene or template object); makeChild creates a child of it.
template <typename MakeChild>
OptimizedUnit* BuildUnit(lh::GameObject& root, MakeChild makeChild, const UnitSpec& spec) {
  root.SetTag(spec.tag);
  root.transform().SetPosition(spec.position);
  auto* health = root.AddComponent<Health>();
  health->maxHitPoints = spec.maxHitPoints;
  if (spec.enemySeeker) {
    root.AddComponent<EnemyTargetSeeker>()->toleranceRadius = spec.toleranceRadius;
  } else {
    root.AddComponent<SoldierTargetSeeker>();
  }
  auto* unit = root.AddComponent<OptimizedUnit>();
  unit->attackTag = spec.attackTag;
  unit->attackRange = spec.attackRange;
  unit->damage = spec.damage;
  unit->shouldMoveToEnemy = spec.shouldMoveToEnemy;
  unit->health = health;
  lh::GameObject* body = makeChild("Body");
  unit->renderingObjects.push_back(body);
  lh::GameObject* death = makeChild("DeathEffect");
  auto* effect = death->template AddComponent<lh::ParticleEffect>();
  effect->duration = spec.deathDuration;
  unit->deathEffect = effect;
  return unit;
}

// A unit in the scene; enabled (full hit points, IDLE) unless told otherwise.
inline OptimizedUnit* MakeUnit(lh::World& world, const UnitSpec& spec, bool enable = true) {
  lh::GameObject* root = world.CreateObject(spec.name);
  OptimizedUnit* unit = BuildUnit(
      *root, [&](const char* name) { return world.CreateObject(name, &root->transform()); }, spec);
  if (enable) unit->Enable();
  return unit;
}

// The same as a template (the enemy prefab of a spawner).
inline OptimizedUnit* MakeUnitTemplate(lh::Template& tmpl, const UnitSpec& spec) {
  lh::GameObject& root = tmpl.Root();
  return BuildUnit(
      root, [&](const char* name) { return tmpl.CreateObject(name, &root.transform()); }, spec);
}

inline Health* HealthOf(const OptimizedUnit* unit) { return unit->health.Get(); }

}  // namespace Game::Scripts::test
