/*
 * Drives LevelManager in a DefenceScene built in code, stepping the world with chosen frame times
 * and checking the loaded level, the shown number, the HUD's victory effect, the camera cues and
 * the stored progress. Templates, king, camera, HUD and settings are set up first and AddManager
 * comes last, because it copies the template list as it stands then; the first step has a level
 * loaded. LevelRoadTest carries on into a running battle, which its tests end by setting hit
 * points to 0 before they raise the HUD's button events. StoredProgressTest adds a settings file
 * in a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "defence/hud/UIManager.h"
#include "defence/level/LevelManager.h"
#include "defence/level/LevelTestKit.h"
#include "engine/assets/StateDump.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsSystem.h"
#include "support/ScratchAssets.h"

namespace Game::Scripts {
namespace {

using test::DefenceScene;
using test::MakeWave;

// Adds nothing to the scene by itself: each test picks its parts and their order. The HUD pointers
// stay null until AddHud and the cue list stays empty until TraceCues.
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
    // The event carries the path of its animator, so the sink can keep the camera rig's values and
    // drop the rest. A value that is missing or not an int is recorded as -1, which fails a
    // comparison instead of hiding the cue.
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
  // A loaded level carries its template's allowance, so templates given different allowances can
  // be told apart after the load. Needs a current level, so at least one step after AddManager.
  int TemplateOfCurrentLevel() const { return scene.manager->CurrentLevel()->maxAvailableSoldiers; }

  DefenceScene scene;
  UIManager* hud = nullptr;
  lh::GameObject* victoryEffect = nullptr;
  std::vector<int> cues;
};

// The template index wraps at the end of the list while the shown number grows by one with each
// load.
TEST_F(LevelManagerTest, CyclesThroughTheTemplatesWhileTheShownNumberKeepsCounting) {
  // Templates told apart by their allowance: 0, 1, 2.
  for (int i = 0; i < 3; ++i) scene.AddLevel(i);
  scene.AddKingAndCamera();
  scene.AddManager();
  scene.w.Step();
  struct Expected {
    int shownTemplate, nextLevelId, visibleLevel;
  };
  // The first entry is the level that the manager opens by itself in the first step, before any
  // call to LoadNextLevel.
  std::vector<Expected> seen{{TemplateOfCurrentLevel(), scene.manager->NextLevelId(), scene.manager->VisibleLevel()}};
  for (int i = 0; i < 3; ++i) {
    scene.manager->LoadNextLevel();
    scene.w.Step();
    seen.push_back({TemplateOfCurrentLevel(), scene.manager->NextLevelId(), scene.manager->VisibleLevel()});
  }
  // With three templates, the third entry shows template 2 as number 3 and its next id is (2 + 1)
  // % 3 = 0; the load after that shows template 0 again, now as number 4.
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

// A reload has to find the current template although only the id of the next one has moved on.
// With two templates and a next id of 0, one step back must wrap to 1, not give -1.
TEST_F(LevelManagerTest, AReloadAfterTheListWrappedReloadsTheLastTemplate) {
  scene.AddLevel(0);
  scene.AddLevel(1);
  scene.AddKingAndCamera();
  scene.AddManager();
  scene.w.Step();
  scene.manager->LoadNextLevel();  // the last template; nextLevelId wraps to 0
  scene.w.Step();
  ASSERT_EQ(scene.manager->NextLevelId(), 0);
  // Kept for its address alone: the reload destroys this level, so the pointer must not be
  // dereferenced afterwards.
  const Level* before = scene.manager->CurrentLevel();
  scene.manager->ReloadLevel();
  scene.w.Step();
  EXPECT_NE(scene.manager->CurrentLevel(), before) << "a new instance";
  EXPECT_EQ(TemplateOfCurrentLevel(), 1);
  EXPECT_EQ(scene.manager->VisibleLevel(), 2);
  EXPECT_EQ(scene.manager->NextLevelId(), 0);
}

// With a list of one, (0 + 1) % 1 is 0 again, so the next id stays put while the number runs 2, 3,
// 4. There is no step between the loads, so both values must be up to date when LoadNextLevel
// returns.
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
  // Set on the template, before the manager instantiates it, so that the loaded level has it from
  // the start.
  tmpl.Root().GetComponent<Level>()->startKingPosition = {2, 0, 7};
  scene.AddKingAndCamera();
  scene.AddManager();
  // Must come before the first step, or the cue of the first load would be missed.
  TraceCues();
  scene.w.Step();
  EXPECT_EQ(scene.king->transform().Position(), Vec3(2, 0, 7));
  // 100 is the king's maximum from AddKingAndCamera, so the load leaves him at full health.
  EXPECT_FLOAT_EQ(scene.kingUnit->health->CurrentHitPoints(), 100);
  EXPECT_EQ(cues, std::vector<int>{AnimatableCamera::LEVEL_LOAD_STATE});
  scene.manager->ReloadLevel();
  scene.w.Step();
  EXPECT_EQ(cues, (std::vector<int>{0, 0})) << "the cue is given again though the value is already 0";
}

// The allowance is 2. After one soldier StartBattleIfNeed changes nothing, after the second the
// count equals the allowance and the same call starts the battle.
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
  // With an allowance of 0 the condition 0 == 0 holds at once, so StartBattleIfNeed starts the
  // battle without a single soldier. The first step loads the level; the step after the start lets
  // the spawner release its wave, whose delay is 0.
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
    // A fatal failure in SetUp keeps the test body from running, so the tests can index both
    // enemies without checking again.
    ASSERT_EQ(enemies.size(), 2u);
  }
  // Both the spawner and its enemies belong to the loaded level, so these pointers are valid only
  // until the next load or reload.
  EnemySpawner* spawner = nullptr;
  std::vector<OptimizedUnit*> enemies;
};

TEST_F(LevelRoadTest, VictoryWhenTheLastKilledEnemyIsBackInItsPool) {
  enemies[0]->health->SetCurrentHitPoints(0);
  // One second covers the 0.5 seconds an enemy takes to die, so the first one is back in the pool
  // and the second alone keeps the level open.
  scene.w.StepSeconds(1, 0.25f);
  EXPECT_FALSE(victoryEffect->ActiveSelf());
  enemies[1]->health->SetCurrentHitPoints(0);
  // A quarter of a second is half the death time: the hit points are 0 but the enemy is still out
  // of its pool, which is not yet a victory.
  scene.w.Step(1, 0.25f);
  EXPECT_FALSE(victoryEffect->ActiveSelf()) << "still dying";
  scene.w.StepSeconds(0.5, 0.25f);
  EXPECT_TRUE(victoryEffect->ActiveSelf());
  EXPECT_EQ(scene.CameraCue(), AnimatableCamera::LEVEL_END_STATE);
  EXPECT_EQ(scene.kingUnit->GetState(), SoldierState::IDLE);
}

TEST_F(LevelRoadTest, RestartKillsTheEnemiesSilentlyAndReloadsAfterTheRealTimeDelay) {
  scene.kingUnit->health->SetCurrentHitPoints(0);
  // The king takes 0.25 seconds to die and is then hidden, so finding him active at the end shows
  // that the reload revived him.
  scene.w.StepSeconds(0.5, 0.25f);
  ASSERT_FALSE(scene.king->gameObject().ActiveSelf());
  const Level* before = scene.manager->CurrentLevel();
  int deaths = 0;
  // Subscribed before the restart, so a death announced by the clean-up of the two living enemies
  // would be counted.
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

// The button waits two seconds before it loads: the old level is still there after 1.75 and gone
// after 2.25. The list holds one template, so the next level is a new instance of the same one and
// the shown number tells it from a restart.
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

// The second enemy is killed a frame after the first, so it is still in its
// death puff when the first one's return wins the level.
TEST_F(LevelRoadTest, AWonLevelStaysWonWhileTheNextLevelLoadsAndFurtherPressesWait) {
  // Tracing starts after the battle has begun, so the list holds just the cues of the victory and
  // of what follows.
  TraceCues();
  enemies[0]->health->SetCurrentHitPoints(0);
  scene.w.Step(1, 0.25f);
  enemies[1]->health->SetCurrentHitPoints(0);
  // Stops in the very frame that shows the victory, since a fixed longer wait would let the second
  // enemy finish dying too. The limit of 8 frames, 2 seconds, ends the loop if no victory comes.
  for (int i = 0; i < 8 && !victoryEffect->ActiveSelf(); ++i) scene.w.Step(1, 0.25f);
  ASSERT_TRUE(victoryEffect->ActiveSelf());
  ASSERT_TRUE(spawner->EnemyPool()->IsActive(enemies[1])) << "the last enemy is still dying";

  hud->OnNextLevelButtonClick.Raise();
  // Half a second of the two-second wait: enough for the second enemy's death to end, too little
  // for the load.
  scene.w.Step(2, 0.25f);
  ASSERT_FALSE(spawner->EnemyPool()->IsActive(enemies[1])) << "now it is back in its pool";
  EXPECT_FALSE(victoryEffect->ActiveSelf()) << "no second victory while the next level loads";
  hud->OnNextLevelButtonClick.Raise();  // a press during the wait
  hud->OnRestartButtonClick.Raise();
  scene.w.StepSeconds(2, 0.25f);
  EXPECT_EQ(scene.manager->VisibleLevel(), 2);
  // The later presses came 0.5 seconds into the wait, so a load of their own would be due 2.5
  // seconds after the first press. These extra seconds would bring it to light as number 3.
  scene.w.StepSeconds(3, 0.25f);
  EXPECT_EQ(scene.manager->VisibleLevel(), 2) << "one press, one load";
  EXPECT_EQ(scene.manager->NextLevelId(), 0);
  EXPECT_EQ(cues, (std::vector<int>{AnimatableCamera::LEVEL_END_STATE, AnimatableCamera::LEVEL_LOAD_STATE}));
}

// The king falls while the last enemy is still in its death puff, in both
// orders of the two ends: the defeat stands and the next-level button does
// nothing; only the restart goes on.
TEST(LevelDecision, AFallenKingLosesTheLevelWhateverTheLastEnemyDoesAfterwards) {
  struct Case {
    const char* what;
    float kingDeath, enemyDeath;
  };
  // In frames of 0.25 seconds, one death takes one frame and the other three, so the two ends fall
  // clearly apart in either order.
  const Case cases[] = {
      {"the king's death ends first", 0.25f, 0.75f},
      {"the last enemy is back in its pool first", 0.75f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene is built anew for each case because the enemy's death time goes into its template
    // in the constructor.
    DefenceScene scene(c.enemyDeath);
    scene.AddLevel(0, {{{0, 0, 20}, {MakeWave(1, 1, 0)}}});
    scene.AddKingAndCamera(c.kingDeath);
    UIManager* hud = scene.w.world.CreateObject("Hud")->AddComponent<UIManager>();
    lh::GameObject* victoryEffect = scene.w.world.CreateObject("VictoryEffect");
    hud->victoryEffect = victoryEffect;
    scene.AddManager();
    int defeats = 0;
    scene.king->OnKingDeath.Subscribe([&] { ++defeats; });
    scene.w.Step(1, 0.25f);
    scene.manager->StartBattleIfNeed();
    scene.w.Step(1, 0.25f);
    const Level* level = scene.manager->CurrentLevel();
    std::vector<OptimizedUnit*> enemies = DefenceScene::Active(*level->Spawners()[0]);
    ASSERT_EQ(enemies.size(), 1u);

    // Both fall before the same step, so the order in which the deaths end depends on their
    // durations and not on these two lines.
    enemies[0]->health->SetCurrentHitPoints(0);
    scene.kingUnit->health->SetCurrentHitPoints(0);
    bool victoryShown = false;
    for (int i = 0; i < 8; ++i) {
      scene.w.Step(1, 0.25f);
      // Collected over all eight frames, so a victory effect that shows for one frame and vanishes
      // again still fails the test.
      victoryShown |= victoryEffect->ActiveSelf();
    }
    EXPECT_EQ(defeats, 1);
    EXPECT_FALSE(victoryShown);
    EXPECT_EQ(scene.CameraCue(), AnimatableCamera::LEVEL_END_STATE);

    hud->OnNextLevelButtonClick.Raise();
    // Three seconds outlast the two-second load delay, so a load started by the press would have
    // happened by now.
    scene.w.StepSeconds(3, 0.25f);
    EXPECT_EQ(scene.manager->CurrentLevel(), level) << "a lost level is not passed";
    EXPECT_EQ(scene.manager->VisibleLevel(), 1);
    hud->OnRestartButtonClick.Raise();
    scene.w.StepSeconds(3, 0.25f);
    EXPECT_NE(scene.manager->CurrentLevel(), level) << "the restart replays it";
    EXPECT_EQ(scene.manager->VisibleLevel(), 1);
    EXPECT_TRUE(scene.king->gameObject().ActiveSelf());
  }
}

// Stored progress: the level manager keeps the shown number of the level to
// open next in the stored settings.
class StoredProgressTest : public LevelManagerTest {
 protected:
  // Call it before AddManager and the first step, as the first load already reads the stored
  // number.
  void AddPrefs() {
    prefs = std::make_unique<lh::Prefs>(scratch.Dir() / "prefs.json");
    prefsSystem = std::make_unique<lh::PrefsSystem>(scene.w.world, *prefs);
    scene.w.world.AddSystem(prefsSystem.get());
  }
  // Declared before the settings, so it is destroyed after them and the folder outlives the object
  // that writes into it.
  lh::test::ScratchAssets scratch{"lh_progress"};
  std::unique_ptr<lh::Prefs> prefs;
  std::unique_ptr<lh::PrefsSystem> prefsSystem;
};

TEST(StoredProgress, TheFirstLoadResumesAtTheStoredLevelAndBadValuesStartAtOne) {
  struct Case {
    const char* what;
    std::function<void(lh::Prefs&)> store;
    int visibleLevel, shownTemplate;
  };
  // The stored number counts from 1, the templates from 0: number 8 opens template (8 - 1) % 3 =
  // 1, with next id 2. Zero and negative values start at 1, and the smallest int checks that they
  // are caught before a subtraction could overflow. A float under the same key does not count as a
  // level.
  const Case cases[] = {
      {"nothing stored", [](lh::Prefs&) {}, 1, 0},
      {"level 2", [](lh::Prefs& p) { p.SetInt("defenceLevel", 2); }, 2, 1},
      {"level 3, the last template", [](lh::Prefs& p) { p.SetInt("defenceLevel", 3); }, 3, 2},
      {"level 8 of a cycle of three", [](lh::Prefs& p) { p.SetInt("defenceLevel", 8); }, 8, 1},
      {"zero", [](lh::Prefs& p) { p.SetInt("defenceLevel", 0); }, 1, 0},
      {"negative", [](lh::Prefs& p) { p.SetInt("defenceLevel", -4); }, 1, 0},
      {"the smallest int", [](lh::Prefs& p) { p.SetInt("defenceLevel", std::numeric_limits<int>::min()); }, 1, 0},
      {"a float", [](lh::Prefs& p) { p.SetFloat("defenceLevel", 2.0f); }, 1, 0},
      {"placement progress only",
       [](lh::Prefs& p) {
         p.SetInt("level", 2);
         p.SetInt("level2", 1);
       },
       1, 0},
      {"a settings reset",
       [](lh::Prefs& p) {
         p.SetInt("defenceLevel", 3);
         p.DeleteAll();
       },
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefenceScene scene;
    for (int i = 0; i < 3; ++i) scene.AddLevel(i);
    scene.AddKingAndCamera();
    // A folder for each case, so that no case finds the settings of the one before.
    lh::test::ScratchAssets folder("lh_progress_case");
    lh::Prefs store(folder.Dir() / "prefs.json");
    c.store(store);
    lh::PrefsSystem system(scene.w.world, store);
    scene.w.world.AddSystem(&system);
    scene.AddManager();
    scene.w.Step();
    EXPECT_EQ(scene.manager->VisibleLevel(), c.visibleLevel);
    EXPECT_EQ(scene.manager->CurrentLevel()->maxAvailableSoldiers, c.shownTemplate);
    EXPECT_EQ(scene.manager->NextLevelId(), (c.shownTemplate + 1) % 3);
  }
}

TEST_F(StoredProgressTest, AVictoryStoresTheNextLevelAndADefeatStoresNothing) {
  scene.AddLevel(0, {{{0, 0, 20}, {MakeWave(1, 1, 0)}}});
  scene.AddLevel(0, {{{0, 0, 20}, {MakeWave(1, 1, 0)}}});
  scene.AddKingAndCamera();
  AddHud();
  AddPrefs();
  scene.AddManager();
  // Expects a level that is loading or freshly loaded. The first step lets it settle, the second
  // releases the wave after the battle has started; the allowance of 0 makes soldiers unnecessary.
  auto fight = [&] {
    scene.w.Step(1, 0.25f);
    scene.manager->StartBattleIfNeed();
    scene.w.Step(1, 0.25f);
    return DefenceScene::Active(*scene.manager->CurrentLevel()->Spawners()[0]);
  };
  std::vector<OptimizedUnit*> enemies = fight();
  ASSERT_EQ(enemies.size(), 1u);
  scene.kingUnit->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(1, 0.25f);
  EXPECT_FALSE(prefs->HasKey("defenceLevel")) << "a lost level stores nothing";

  hud->OnRestartButtonClick.Raise();
  scene.w.StepSeconds(2.5, 0.25f);
  enemies = fight();
  ASSERT_EQ(enemies.size(), 1u);
  enemies[0]->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(1, 0.25f);
  ASSERT_TRUE(victoryEffect->ActiveSelf());
  // The fallback of -1 keeps a missing key from passing as a stored level. The check comes before
  // any button press, so the victory itself must have stored the number.
  EXPECT_EQ(prefs->GetInt("defenceLevel", -1), 2) << "won at once: closing now resumes at level 2";

  hud->OnNextLevelButtonClick.Raise();
  scene.w.StepSeconds(2.5, 0.25f);
  enemies = fight();
  enemies[0]->health->SetCurrentHitPoints(0);
  scene.w.StepSeconds(1, 0.25f);
  EXPECT_EQ(prefs->GetInt("defenceLevel", -1), 3) << "past the last template the number keeps counting";
  EXPECT_TRUE(std::filesystem::exists(scratch.Dir() / "prefs.json")) << "written at the end of the frame";
}

}  // namespace
}  // namespace Game::Scripts

namespace Game::Scripts {
namespace {

TEST_F(LevelRoadTest, TheStateDumpShowsTheLevelAndUnitStateUnderTheirNames) {
  // 3.5 wounds the enemy without killing it and is exact in binary, so the float survives the way
  // into JSON and can be compared with ==.
  enemies[0]->health->SetCurrentHitPoints(3.5f);
  const nlohmann::json dump = lh::DumpWorld(scene.w.world);
  const nlohmann::json* level = nullptr;
  const nlohmann::json* enemy = nullptr;
  for (const nlohmann::json& o : dump["objects"]) {
    for (const nlohmann::json& c : o["components"]) {
      if (c["type"] == "Level") level = &c;
      // The other enemy has the same components, so the object id has to pick the right one. This
      // pointer goes to the whole object, whereas the one for the level goes to its component.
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
