#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "defence/level/AnimatableCamera.h"
#include "defence/level/EnemySpawner.h"
#include "defence/level/King.h"
#include "defence/level/Level.h"
#include "defence/level/LevelManager.h"
#include "defence/level/Wave.h"
#include "defence/units/UnitTestKit.h"
#include "engine/anim/Animator.h"
#include "engine/core/Template.h"
#include "support/TestWorld.h"

// A defence scene built in code: the king, a camera rig, level templates with
// spawners and waves, and a level manager. The HUD and the soldier spawn
// manager are left out unless a test adds them (the manager works without).
namespace Game::Scripts::test {

struct SpawnerSpec {
  Vec3 position;
  std::vector<Wave> waves;
  float distanceBetweenEnemies = 1;
  bool underInactiveObject = false;
};

class DefenceScene {
 public:
  static UnitSpec Fighter(const char* name, const char* tag, const char* attackTag, int maxHitPoints,
                          float deathDuration) {
    UnitSpec spec;
    spec.name = name;
    spec.tag = tag;
    spec.attackTag = attackTag;
    spec.maxHitPoints = maxHitPoints;
    spec.deathDuration = deathDuration;
    return spec;
  }

  explicit DefenceScene(float enemyDeathDuration = 0.5f) {
    UnitSpec enemy = Fighter("Enemy", "Enemy", "Soldier", 10, enemyDeathDuration);
    enemy.enemySeeker = true;
    MakeUnitTemplate(enemyTemplate, enemy);
  }

  // A level template with the given spawners below its root.
  lh::Template& AddLevel(int maxAvailableSoldiers, const std::vector<SpawnerSpec>& spawners = {}) {
    auto& tmpl = *levels.emplace_back(std::make_unique<lh::Template>("Level" + std::to_string(levels.size())));
    auto* level = tmpl.Root().AddComponent<Level>();
    level->maxAvailableSoldiers = maxAvailableSoldiers;
    for (const SpawnerSpec& s : spawners) {
      lh::Transform* parent = &tmpl.Root().transform();
      if (s.underInactiveObject) {
        lh::GameObject* off = tmpl.CreateObject("Off", parent);
        off->SetActive(false);
        parent = &off->transform();
      }
      lh::GameObject* o = tmpl.CreateObject("Spawner", parent);
      o->transform().SetPosition(s.position);
      auto* spawner = o->AddComponent<EnemySpawner>();
      spawner->enemyPrefab.root = &enemyTemplate.Root();
      spawner->distanceBetweenEnemies = s.distanceBetweenEnemies;
      for (const Wave& w : s.waves) {
        Wave& kept = waves.emplace_back(w);
        spawner->waves.push_back(lh::ResourceRef<Wave>{&kept});
      }
    }
    return tmpl;
  }

  // The king (tagged "Soldier") and the camera rig.
  void AddKingAndCamera(float kingDeathDuration = 0.25f) {
    kingUnit = MakeUnit(w.world, Fighter("King", "Soldier", "Enemy", 100, kingDeathDuration), /*enable=*/false);
    king = kingUnit->gameObject().AddComponent<King>();
    king->unit = kingUnit;
    lh::GameObject* rig = w.world.CreateObject("CameraRig");
    cameraAnimator = rig->AddComponent<lh::Animator>();
    camera = rig->AddComponent<AnimatableCamera>();
    camera->animator = cameraAnimator;
  }

  LevelManager* AddManager() {
    manager = w.world.CreateObject("LevelManager")->AddComponent<LevelManager>();
    for (auto& l : levels) manager->levels.push_back(lh::TemplateRef<Level>{&l->Root()});
    return manager;
  }

  int CameraCue() const { return cameraAnimator->GetInteger("State"); }

  // The active enemies of a spawner, in the pool's order.
  static std::vector<OptimizedUnit*> Active(const EnemySpawner& s) { return s.EnemyPool()->GetActiveObjects(); }

  lh::test::TestWorld w;
  lh::Template enemyTemplate{"Enemy"};
  std::vector<std::unique_ptr<lh::Template>> levels;
  std::deque<Wave> waves;  // the wave resources; stable addresses
  OptimizedUnit* kingUnit = nullptr;
  King* king = nullptr;
  lh::Animator* cameraAnimator = nullptr;
  AnimatableCamera* camera = nullptr;
  LevelManager* manager = nullptr;
};

inline Wave MakeWave(int rows, int columns, float delay = 0) {
  Wave w;
  w.enemiesInRow = rows;
  w.enemiesInColumn = columns;
  w.spawnDelay = delay;
  return w;
}

}  // namespace Game::Scripts::test
