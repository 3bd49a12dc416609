#include <gtest/gtest.h>

#include "defence/hud/UIManager.h"
#include "defence/level/LevelManager.h"
#include "defence/level/LevelTestKit.h"
#include "engine/assets/StateDump.h"

namespace Game::Scripts {
namespace {

using test::DefenceScene;
using test::MakeWave;

class LevelManagerTest : public ::testing::Test {
 protected:
  // The HUD, observed through the victory effect it shows only in Victory.
  void AddHud() {
    hud = scene.w.world.CreateObject("Hud")->AddComponent<UIManager>();
    victoryEffect = scene.w.world.CreateObject("VictoryEffect");
    hud->victoryEffect = victoryEffect;
  }
  // The camera cues given so far, in order (each one, repeated or not).
  void TraceCues() {
    scene.w.world.SetTraceSink([this](std::string_view event, std::span<const lh::TraceField> fields) {
      if (event != "animator") return;
      std::string path;
      int value = -1;
      for (const auto& [key, v] : fields) {
        if (std::string_view(key) == "path") path = std::get<std::string>(v);
        if (std::string_view(key) == "value" && std::holds_alternative<int>(v)) value = std::get<int>(v);
      }
      if (path == "CameraRig") cues.push_back(value);
    });
  }
  int TemplateOfCurrentLevel() const { return scene.manager->CurrentLevel()->maxAvailableSoldiers; }

  DefenceScene scene;
  UIManager* hud = nullptr;
  lh::GameObject* victoryEffect = nullptr;
  std::vector<int> cues;
};

TEST_F(LevelManagerTest, CyclesThroughTheTemplatesWhileTheShownNumberKeepsCounting) {
  // Templates told apart by their allowance: 0, 1, 2.
  for (int i = 0; i < 3; ++i) scene.AddLevel(i);
  scene.AddKingAndCamera();
  scene.AddManager();
  scene.w.Step();
  struct Expected {
    int shownTemplate, nextLevelId, visibleLevel;
  };
  std::vector<Expected> seen{{TemplateOfCurrentLevel(), scene.manager->NextLevelId(), scene.manager->VisibleLevel()}};
  for (int i = 0; i < 3; ++i) {
    scene.manager->LoadNextLevel();
    scene.w.Step();
    seen.push_back({TemplateOfCurrentLevel(), scene.manager->NextLevelId(), scene.manager->VisibleLevel()});
  }
  const std::vector<Expected> expected = {{0, 1, 1}, {1, 2, 2}, {2, 0, 3}, {0, 1, 4}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].shownTemplate, expected[i].shownTemplate);
    EXPECT_EQ(seen[i].nextLevelId, expected[i].nextLevelId);
    EXPECT_EQ(seen[i].visibleLevel, expected[i].visibleLevel);
  }
  std::vector<Level*> levels;
  scene.w.world.FindObjectsOfType(levels);
  EXPECT_EQ(levels.size(), 1u) << "each load destroys the old level";
}

TEST_F(LevelManagerTest, AReloadAfterTheListWrappedReloadsTheLastTemplate) {
  scene.AddLevel(0);
  scene.AddLevel(1);
  scene.AddKingAndCamera();
  scene.AddManager();
  scene.w.Step();
  scene.manager->LoadNextLevel();  // the last template; nextLevelId wraps to 0
  scene.w.Step();
  ASSERT_EQ(scene.manager->NextLevelId(), 0);
  const Level* before = scene.manager->CurrentLevel();
  scene.manager->ReloadLevel();
  scene.w.Step();
  EXPECT_NE(scene.manager->CurrentLevel(), before) << "a new instance";
  EXPECT_EQ(TemplateOfCurrentLevel(), 1);
  EXPECT_EQ(scene.manager->VisibleLevel(), 2);
  EXPECT_EQ(scene.manager->NextLevelId(), 0);
}

TEST_F(LevelManagerTest, OneTemplateIsLoadedAgainAndAgain) {
  scene.AddLevel(0);
  scene.AddKingAndCamera();
  scene.AddManager();
  scene.w.Step();
  for (int shown = 2; shown <= 4; ++shown) {
    scene.manager->LoadNextLevel();
    EXPECT_EQ(scene.manager->NextLevelId(), 0);
    EXPECT_EQ(scene.manager->VisibleLevel(), shown);
  }
}

TEST_F(LevelManagerTest, EveryLoadRevivesTheKingAndCuesTheLevelFraming) {
  lh::Template& tmpl = scene.AddLevel(1);
  tmpl.Root().GetComponent<Level>()->startKingPosition = {2, 0, 7};
  scene.AddKingAndCamera();
  scene.AddManager();
  TraceCues();
  scene.w.Step();
  EXPECT_EQ(scene.king->transform().Position(), Vec3(2, 0, 7));
  EXPECT_FLOAT_EQ(scene.kingUnit->health->CurrentHitPoints(), 100);
  EXPECT_EQ(cues, std::vector<int>{AnimatableCamera::LEVEL_LOAD_STATE});
  scene.manager->ReloadLevel();
  scene.w.Step();
  EXPECT_EQ(cues, (std::vector<int>{0, 0})) << "the cue is given again though the value is already 0";
}

TEST_F(LevelManagerTest, TheBattleStartsOnceTheAllowanceIsSpentExactly) {
  scene.AddLevel(2, {{{0, 0, 10}, {MakeWave(1, 1, 5)}}});
  scene.AddKingAndCamera();
  scene.AddManager();
  scene.w.Step();
  Level* level = scene.manager->CurrentLevel();
  scene.manager->UpdateSpawnedSoldiers(1);
  scene.manager->StartBattleIfNeed();
  EXPECT_EQ(level->Phase(), LevelPhase::TACTIC);
  scene.manager->UpdateSpawnedSoldiers(1);
  scene.manager->StartBattleIfNeed();
  EXPECT_EQ(level->Phase(), LevelPhase::BATTLE);
  EXPECT_EQ(scene.CameraCue(), AnimatableCamera::BATTLE_START_STATE);
}

// One wave of two enemies, battle started, wave released.
class LevelRoadTest : public LevelManagerTest {
 protected:
  void SetUp() override {
    scene.AddLevel(0, {{{0, 0, 20}, {MakeWave(1, 2, 0)}}});
    scene.AddKingAndCamera(/*kingDeathDuration=*/0.25f);
    AddHud();
    scene.AddManager();
    scene.w.Step(1, 0.25f);
    scene.manager->StartBattleIfNeed();
    scene.w.Step(1, 0.25f);
    spawner = scene.manager->CurrentLevel()->Spawners()[0].Get();
    enemies = DefenceScene::Active(*spawner);
    ASSERT_EQ(enemies.size(), 2u);
  }
  EnemySpawner* spawner = nullptr;
  std::vector<OptimizedUnit*> enemies;
};

TEST_F(LevelRoadTest, VictoryWhenTheLastKilledEnemyIsBackInItsPool) {
  enemies[0]->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(1, 0.25f);
  EXPECT_FALSE(victoryEffect->ActiveSelf());
  enemies[1]->health->SetCurrentHitPoints(0);
  scene.w.Step(1, 0.25f);
  EXPECT_FALSE(victoryEffect->ActiveSelf()) << "still dying";
  scene.w.StepSeconds(0.5, 0.25f);
  EXPECT_TRUE(victoryEffect->ActiveSelf());
  EXPECT_EQ(scene.CameraCue(), AnimatableCamera::LEVEL_END_STATE);
  EXPECT_EQ(scene.kingUnit->GetState(), SoldierState::IDLE);
}

TEST_F(LevelRoadTest, ADefeatBeforeTheLastEnemyIsReturnedEndsInVictory) {
  enemies[0]->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(1, 0.25f);
  enemies[1]->health->SetCurrentHitPoints(0);      // dies in 0.5 s
  scene.kingUnit->health->SetCurrentHitPoints(0);  // dies in 0.25 s
  scene.w.StepSeconds(0.25, 0.25f);
  scene.w.Step(1, 0.25f);
  EXPECT_FALSE(scene.king->gameObject().ActiveSelf()) << "defeat first";
  EXPECT_FALSE(victoryEffect->ActiveSelf());
  EXPECT_EQ(scene.CameraCue(), AnimatableCamera::LEVEL_END_STATE);
  scene.w.StepSeconds(0.5, 0.25f);
  EXPECT_TRUE(victoryEffect->ActiveSelf()) << "then the returned enemy wins the level after all";
}

TEST_F(LevelRoadTest, RestartKillsTheEnemiesSilentlyAndReloadsAfterTheRealTimeDelay) {
  scene.kingUnit->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(0.5, 0.25f);
  ASSERT_FALSE(scene.king->gameObject().ActiveSelf());
  const Level* before = scene.manager->CurrentLevel();
  int deaths = 0;
  scene.manager->CurrentLevel()->OnEnemyDeath.Subscribe([&] { ++deaths; });

  scene.w.world.SetTimeScale(0);  // a stopped game clock does not hold the reload
  hud->OnRestartButtonClick.Raise();
  EXPECT_FALSE(victoryEffect->ActiveSelf());
  EXPECT_TRUE(enemies[0]->IsDeadTriggered());
  scene.w.Step(7, 0.25f);  // 1.75 of the 2 real seconds
  EXPECT_EQ(scene.manager->CurrentLevel(), before);
  scene.w.Step(1, 0.25f);
  EXPECT_NE(scene.manager->CurrentLevel(), before);
  EXPECT_EQ(scene.manager->VisibleLevel(), 1);
  EXPECT_TRUE(scene.king->gameObject().ActiveSelf());
  EXPECT_EQ(deaths, 0);
}

TEST_F(LevelRoadTest, NextLevelButtonLoadsTheNextTemplateLater) {
  for (OptimizedUnit* e : enemies) e->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(1, 0.25f);
  ASSERT_TRUE(victoryEffect->ActiveSelf());
  const Level* before = scene.manager->CurrentLevel();
  hud->OnNextLevelButtonClick.Raise();
  EXPECT_FALSE(victoryEffect->ActiveSelf()) << "PlaceHumans at the press";
  scene.w.StepSeconds(1.75, 0.25f);
  EXPECT_EQ(scene.manager->CurrentLevel(), before);
  scene.w.StepSeconds(0.5, 0.25f);
  EXPECT_NE(scene.manager->CurrentLevel(), before);
  EXPECT_EQ(scene.manager->VisibleLevel(), 2);
}

}  // namespace
}  // namespace Game::Scripts

namespace Game::Scripts {
namespace {

TEST_F(LevelRoadTest, TheStateDumpShowsTheLevelAndUnitStateUnderTheirNames) {
  enemies[0]->health->SetCurrentHitPoints(3.5f);
  const nlohmann::json dump = lh::DumpWorld(scene.w.world);
  const nlohmann::json* level = nullptr;
  const nlohmann::json* enemy = nullptr;
  for (const nlohmann::json& o : dump["objects"]) {
    for (const nlohmann::json& c : o["components"]) {
      if (c["type"] == "Level") level = &c;
      if (c["type"] == "OptimizedUnit" && o["id"] == enemies[0]->gameObject().Id()) enemy = &o;
    }
  }
  ASSERT_NE(level, nullptr);
  EXPECT_EQ((*level)["state"]["Phase"], "BATTLE");
  EXPECT_EQ((*level)["state"]["TotalEnemiesCount"], 2);
  EXPECT_EQ((*level)["fields"]["maxAvailableSoldiers"], 0);
  ASSERT_NE(enemy, nullptr);
  for (const nlohmann::json& c : (*enemy)["components"]) {
    if (c["type"] == "Health") {
      EXPECT_EQ(c["state"]["CurrentHitPoints"], 3.5);
    }
    if (c["type"] == "OptimizedUnit") {
      EXPECT_EQ(c["state"]["stateMachine"], "IDLE");
      EXPECT_EQ(c["fields"]["attackTag"], "Soldier");
      EXPECT_TRUE(c["state"].contains("isDeadTriggered"));
    }
  }
}

}  // namespace
}  // namespace Game::Scripts
