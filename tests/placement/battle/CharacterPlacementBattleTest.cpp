/*
 * Plays the placement scene through battles and checks the placer, the UI animators, the stored
 * settings and the active scene. A typical battle test lets the army spawn, places troops, calls
 * startBattle and steps on until the battle watch has picked a winner. Progress lives in the
 * stored "level" and "level1", "level2" settings: a victory writes them, and the scene set-up and
 * nextLevel depend on them. Timing matters throughout, because destroyed objects go only at the
 * end of a frame, scene changes show after a step, and panel changes wait half a second of game
 * time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/StateDump.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Dropdown.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/PlacementSceneKit.h"
#include "placement/units/Unit.h"

namespace {

using placement_test::PlacementScene;
using placement_test::SceneOptions;

// Balance is the bar that leans towards the side with the larger share of units; its fill runs
// from 0 to 1.
float Fill(PlacementScene& s) {
  return s.FindPath("Canvas/GamePanel/Balance")->GetComponent<lh::Image>()->FillAmount();
}
// Tests set the fill by hand so that the distance covered afterwards depends only on the rate
// under test, not on where earlier frames left the bar.
void SetFill(PlacementScene& s, float f) {
  s.FindPath("Canvas/GamePanel/Balance")->GetComponent<lh::Image>()->SetFillAmount(f);
}
// The enemies are still in the world until the frame ends, so a victory needs a further step
// before the watch can see the field empty.
void KillEnemies(PlacementScene& s) {
  for (lh::GameObject* e : s.Tagged("Enemy")) s.world().Destroy(e);
}

TEST(CharacterPlacementBattle, StartWakesBothSidesAndSwapsThePanels) {
  SceneOptions grid;
  grid.grid = true;
  PlacementScene s(grid);
  // The army spawns slot by slot over time; without this wait the enemy lookup below could find
  // nothing.
  s.StepSeconds(1.05);
  CharacterPlacement& c = *s.placer;
  c.placeUnit(Vec3(7, 0, 1), true);
  lh::GameObject* knight = c.PlacedUnits()[0].Get();
  lh::GameObject* enemy = s.Tagged("Enemy").at(0);
  EXPECT_FALSE(enemy->GetComponent<lh::Collider>()->Enabled());

  c.startBattle();
  EXPECT_TRUE(c.BattleStarted());
  EXPECT_TRUE(knight->GetComponent<lh::Collider>()->Enabled());
  EXPECT_TRUE(knight->GetComponent<lh::Animator>()->GetBool("Start"));
  EXPECT_TRUE(knight->GetComponent<Unit>()->Enabled()) << "it fights";
  EXPECT_TRUE(enemy->GetComponent<Unit>()->Enabled());
  EXPECT_TRUE(enemy->GetComponent<lh::Collider>()->Enabled());
  EXPECT_TRUE(s.world().FindObjectOfType<EnemyArmy>()->EnemiesStarted());
  EXPECT_TRUE(s.AnimatorAt("Canvas/LeftPanel")->GetBool("hide panel"));
  EXPECT_FALSE(s.AnimatorAt("Canvas/GridView")->GetBool("show"));
  // The border's removal shows only once a frame has ended, which is why it is checked after a
  // step and not with the immediate effects above.
  s.Step();
  EXPECT_EQ(c.Border(), nullptr) << "the border goes at the start";
  EXPECT_EQ(s.world().Find("3D grid Border"), nullptr);

  // One step and 0.45 seconds stay just short of the half-second wait; the further 0.1 seconds
  // below passes it. Checking both sides pins the delay down.
  s.StepSeconds(0.45);
  EXPECT_NE(s.FindPath("Canvas/LeftPanel"), nullptr);
  EXPECT_FALSE(s.AnimatorAt("Canvas/GamePanel")->GetBool("show"));
  s.StepSeconds(0.1);
  EXPECT_EQ(s.FindPath("Canvas/LeftPanel"), nullptr) << "switched off after half a second";
  EXPECT_TRUE(s.AnimatorAt("Canvas/Buttons")->GetBool("hide"));
  EXPECT_TRUE(s.AnimatorAt("Canvas/GamePanel")->GetBool("show"));
}

// How a battle ends, and what it leaves in the stored progress.
TEST(CharacterPlacementBattle, TheBattleWatchEndsTheBattleAndAVictoryAdvancesTheProgress) {
  struct Case {
    const char* what;
    int storedLevel;
    bool placeTroop;
    bool killEnemies;
    // The bool expected on the end panel's animator; the opposite one must stay unset.
    const char* trigger;
    int levelAfter;
    std::vector<std::pair<std::string, int>> unlocksAfter;
  };
  // Winning with level 0 stored writes 1 and opens level1; winning with 1 stored writes 2. The
  // third case has neither troops nor enemies and still expects a defeat, so the player's side is
  // tested first. With −3 stored, a win gives 1 rather than −2, because the level is brought up to
  // 0 before it is advanced.
  const Case cases[] = {
      {"first level won", 0, true, true, "victory", 1, {{"level1", 1}}},
      {"last level won: the level count", 1, true, true, "victory", 2, {{"level2", 1}, {"level1", 1}}},
      {"both sides gone in one frame: the player's side first", 0, false, true, "defeat", 0, {{"level1", 0}}},
      {"no troop placed: lost at once", 0, false, false, "defeat", 0, {{"level1", 0}}},
      {"a stored level below 0 plays the first", -3, true, true, "victory", 1, {{"level1", 1}, {"level0", 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlacementScene s({}, k.storedLevel);
    if (k.storedLevel == 1) s.p->prefs.SetInt("level1", 1);  // a replay keeps what was open
    s.StepSeconds(1.05);
    CharacterPlacement& c = *s.placer;
    if (k.placeTroop) c.placeUnit(Vec3(6, 0, 0), true);
    if (k.killEnemies) KillEnemies(s);
    c.startBattle();
    // The first frame still begins with the killed enemies' removal pending; the second is the one
    // in which the watch finds them gone.
    s.Step(2);
    EXPECT_FALSE(c.BattleStarted());
    EXPECT_TRUE(s.AnimatorAt("Canvas/EndPanel")->GetBool(k.trigger));
    EXPECT_FALSE(s.AnimatorAt("Canvas/EndPanel")->GetBool(std::string(k.trigger) == "victory" ? "defeat" : "victory"));
    EXPECT_FALSE(s.AnimatorAt("Canvas/GamePanel")->GetBool("show"));
    // The default of −99 tells a missing setting from a stored 0, which is what a defeat must
    // leave behind.
    EXPECT_EQ(s.p->prefs.GetInt("level", -99), k.levelAfter) << "a victory is written once";
    for (const auto& [key, value] : k.unlocksAfter) EXPECT_EQ(s.p->prefs.GetInt(key, 0), value) << key;
  }
}

// Start can be pressed before the army stands: here its first slot lies off
// the ground (no enemy, but the spawn delay all the same), so no enemy is on
// the field yet. The battle is not won by the enemies still to come.
TEST(CharacterPlacementBattle, AVictoryWaitsForTheArmyStillSpawning) {
  PlacementScene s;
  // A 3 × 3 formation at z 28: slot 0 probes z = 31, past the ground's edge
  // at 30; slot 1 probes z = 29.
  s.world().FindObjectOfType<EnemyArmy>(true)->transform().SetPosition(Vec3(-10, 0, 28));
  const lh::TemplateRef<Unit> raider{&s.p->db->LoadTemplate("Raider").Root()};
  // The level is replaced before the first step, so the army spawns from this formation. Only the
  // first two of the nine slots name a raider, and the first falls off the ground, so a single
  // enemy can ever appear.
  LevelData::Load(s.world())->levels[0] = EnemyArmyLevel{3, {raider, raider, {}, {}, {}, {}, {}, {}, {}}, 100, "Field"};
  s.Step();
  CharacterPlacement& c = *s.placer;
  c.placeUnit(Vec3(6, 0, 0), true);
  c.startBattle();
  const EnemyArmy* army = s.world().FindObjectOfType<EnemyArmy>();
  // Both conditions must hold for the test to mean anything: the field is empty, yet the army is
  // unfinished. A watch that only counted enemies would declare victory here.
  ASSERT_TRUE(army->Spawning());
  ASSERT_TRUE(s.Tagged("Enemy").empty()) << "the first slot spawned nothing";
  s.StepSeconds(0.3);
  EXPECT_TRUE(c.BattleStarted()) << "no victory while the army is still coming";
  EXPECT_FALSE(s.AnimatorAt("Canvas/EndPanel")->GetBool("victory"));
  EXPECT_EQ(s.p->prefs.GetInt("level", -99), 0);
  s.StepSeconds(0.3);
  ASSERT_EQ(s.Tagged("Enemy").size(), 1u) << "the second slot's enemy";
  EXPECT_TRUE(s.Tagged("Enemy")[0]->GetComponent<Unit>()->Enabled()) << "woken as it lands";
  EXPECT_TRUE(c.BattleStarted());
}

TEST(CharacterPlacementBattle, ATroopThatOutlastsTheEnemyWinsTheLevel) {
  PlacementScene s;
  s.StepSeconds(1.05);
  CharacterPlacement& c = *s.placer;
  // Right beside the enemy at (−9, 0, 5): a Knight (100 lives, 12 a second)
  // against a Raider (80 lives, 9 a second), each within the other's reach.
  c.placeUnit(Vec3(-7, 0, 5), true);
  ASSERT_EQ(c.PlacedUnits().size(), 1u);
  c.startBattle();
  // At 12 a second the Knight needs about 6.7 seconds for 80 lives. After 5 seconds the Raider has
  // lost about 60; by 8 seconds it is gone, while the Knight, losing 9 a second, would need about
  // 11 seconds to fall.
  s.StepSeconds(5);
  EXPECT_TRUE(c.BattleStarted()) << "the Raider still stands";
  EXPECT_EQ(s.p->prefs.GetInt("level", 0), 0);
  s.StepSeconds(3);
  EXPECT_FALSE(c.BattleStarted());
  EXPECT_TRUE(s.Tagged("Enemy").empty());
  ASSERT_EQ(s.Tagged("Knight").size(), 1u);
  EXPECT_TRUE(s.AnimatorAt("Canvas/EndPanel")->GetBool("victory"));
  EXPECT_EQ(s.p->prefs.GetInt("level", 0), 1);
  EXPECT_EQ(s.p->prefs.GetInt("level1", 0), 1);
}

// The player's side of a level, played by pointer: three troops (one erased), a turn and
// the battle to its end. Returns the state dump at the end.
nlohmann::json PlayOnce() {
  PlacementScene s;
  s.StepSeconds(1.05);
  // Press and release are stepped separately so that the input is seen as down in one frame and up
  // in the next; doing both before a single step could lose the click.
  auto click = [&s](Vec3 p, int button) {
    s.PointAt(p);
    s.MouseButton(button, true);
    s.Step();
    s.MouseButton(button, false);
    s.Step();
  };
  // The second click uses the other button on the same spot and erases the troop just placed. The
  // third places one that stays.
  click(Vec3(1, 0, 5), 0);
  click(Vec3(1, 0, 5), 1);
  click(Vec3(3, 0, 2), 0);
  s.Key("x", true);
  s.Step();
  s.Key("x", false);
  s.Step();
  s.placer->placeUnit(Vec3(-7, 0, 5), true);
  s.placer->startBattle();
  // Long enough for the duel beside the enemy, about 7 seconds, to finish, so the dump shows a
  // decided battle.
  s.StepSeconds(15);
  return lh::DumpWorld(s.world());
}

TEST(CharacterPlacementBattle, TheSameLevelPlayedTwiceEndsInTheSameState) {
  // The whole world dump is compared, so any state that varies between runs, such as an unseeded
  // random value or an unstable order, fails the test.
  const nlohmann::json first = PlayOnce();
  EXPECT_EQ(first, PlayOnce());
  const nlohmann::json* placer = nullptr;
  // The pointer found here refers into first, which must therefore stay alive and unchanged until
  // the last check.
  for (const nlohmann::json& o : first["objects"])
    for (const nlohmann::json& c : o["components"])
      if (c["type"] == "CharacterPlacement") placer = &c;
  ASSERT_NE(placer, nullptr);
  EXPECT_EQ((*placer)["state"]["battleStarted"], false) << "the battle is over";
  // The level starts with 100 coins, so 60 are spent on balance after three placements and one
  // erasure.
  EXPECT_EQ((*placer)["state"]["coins"], 40) << "two troops stand, one was erased";
}

TEST(CharacterPlacementBattle, ReplayingAnEarlierLevelMovesTheLevelOnFromThereAndKeepsTheUnlocks) {
  // Level 0 is replayed while later levels are already open. The win must store 1, the level after
  // the one played, and not jump to the furthest unlock.
  PlacementScene s({}, 0);
  s.p->prefs.SetInt("level1", 1);
  s.p->prefs.SetInt("level2", 1);
  s.StepSeconds(1.05);
  s.placer->placeUnit(Vec3(6, 0, 0), true);
  KillEnemies(s);
  s.placer->startBattle();
  s.Step(2);  // the enemies go at the end of the first frame
  EXPECT_EQ(s.p->prefs.GetInt("level", 0), 1);
  EXPECT_EQ(s.p->prefs.GetInt("level1", 0), 1);
  EXPECT_EQ(s.p->prefs.GetInt("level2", 0), 1);
}

TEST(CharacterPlacementBattle, TheNextLevelFadesAndHalfASecondLaterLoadsTheStoredLevelsScene) {
  struct Case {
    int storedLevel;
    const char* scene;
  };
  // A win from 0 stores 1, whose scene is Valley; a win from 1 stores 2, which is past the last
  // level and leads to the end screen.
  const Case cases[] = {{0, "Valley"}, {1, "End screen"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scene);
    PlacementScene s({}, k.storedLevel);
    s.StepSeconds(1.05);
    s.placer->placeUnit(Vec3(6, 0, 0), true);
    KillEnemies(s);
    s.placer->startBattle();
    s.Step(2);
    ASSERT_FALSE(s.placer->BattleStarted()) << "won";
    s.placer->nextLevel();
    EXPECT_TRUE(s.AnimatorAt("Canvas/Transition")->GetBool("fade"));
    s.StepSeconds(0.45);
    EXPECT_EQ(s.world().ActiveSceneName(), "Field");
    s.StepSeconds(0.1);
    EXPECT_EQ(s.world().ActiveSceneName(), k.scene);
  }
}

TEST(CharacterPlacementBattle, PastTheLastLevelSetUpSendsThePlayerToTheEndScreen) {
  // With two levels, numbered 0 and 1, a stored 2 has no record to read. The flag is already set
  // before any step, while the scene itself changes in the step below.
  PlacementScene s({}, 2);
  EXPECT_TRUE(s.placer->SentToEndScreen());
  EXPECT_EQ(s.FindPath("Canvas/LevelInfo")->GetComponent<lh::Text>()->GetText(), "") << "no level record is read";
  s.Step();
  EXPECT_EQ(s.world().ActiveSceneName(), "End screen");
}

TEST(CharacterPlacementBattle, AStoredLevelOfTheWrongTypeReadsAsTheFirst) {
  PlacementScene s;
  // Cutting 1.5 down to 1 would pick the second level; the checks below expect the first, so a
  // value of the wrong type counts as absent. The scene is loaded again because the first load had
  // already read the integer.
  s.p->prefs.SetFloat("level", 1.5f);
  s.p->db->LoadSceneNow(s.world(), "Field");
  CharacterPlacement* c = s.world().FindObjectOfType<CharacterPlacement>();
  s.Step();
  EXPECT_FALSE(c->SentToEndScreen());
  EXPECT_EQ(c->Coins(), 100);
  EXPECT_EQ(s.FindPath("Canvas/LevelInfo")->GetComponent<lh::Text>()->GetText(), "Level 1 - Field");
}

TEST(CharacterPlacementBattle, RestartReloadsTheSameSceneAndTheMenuIsTheFirstScene) {
  PlacementScene s({}, 0);
  s.Step();
  // No troop was placed, so the battle is lost within one step and the stored level stays 0.
  s.placer->startBattle();
  s.Step();  // lost: nothing written
  s.placer->reloadScene();
  s.Step();
  EXPECT_EQ(s.world().ActiveSceneName(), "Field");
  EXPECT_EQ(s.p->prefs.GetInt("level", -1), 0);
  // The reload builds new objects, so the placer has to be looked up again before it is used.
  CharacterPlacement* fresh = s.world().FindObjectOfType<CharacterPlacement>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->BattleStarted());
  fresh->menu();
  s.Step();
  EXPECT_EQ(s.world().ActiveSceneName(), "Menu");
}

TEST(CharacterPlacementBattle, TheBarHeadsForThePlayersShareAtATenthPerSecond) {
  PlacementScene s;
  s.StepSeconds(1.05);
  CharacterPlacement& c = *s.placer;
  // The share must hold at 3 / (3 + 1) = 0.75 while the bar moves, so the troops stand far from
  // the enemy at x −9; a death on either side would shift the target.
  for (Vec3 p : {Vec3(6, 0, 0), Vec3(9, 0, 0), Vec3(12, 0, 0)}) c.placeUnit(p, true);
  c.startBattle();
  SetFill(s, 0.5f);
  EXPECT_FLOAT_EQ(c.BattleStatus(), 0.75f) << "3 troops, 1 enemy";
  s.StepSeconds(1);
  EXPECT_NEAR(Fill(s), 0.6f, 0.01f);
  // Three more seconds at 0.1 would carry the bar from 0.6 to 0.9, so resting at 0.75 shows that
  // it does not overshoot.
  s.StepSeconds(3);
  EXPECT_FLOAT_EQ(Fill(s), 0.75f) << "it stops at the share";
  SetFill(s, 0.9f);
  s.StepSeconds(1);
  EXPECT_NEAR(Fill(s), 0.8f, 0.01f) << "and comes down to it";

  KillEnemies(s);
  s.Step();  // victory: after the battle the bar runs to 1 at half a unit per second
  // From about 0.8, 0.2 seconds at the faster rate adds 0.1. The following second would add 0.5
  // more, but the bar stops at 1.
  s.StepSeconds(0.2);
  EXPECT_NEAR(Fill(s), 0.9f, 0.02f);
  s.StepSeconds(1);
  EXPECT_FLOAT_EQ(Fill(s), 1);
}

TEST(CharacterPlacementBattle, BeforeTheBattleTheBarSinksWithoutTroopsAndRisesWithoutEnemies) {
  struct Case {
    const char* what;
    bool placeTroop;
    bool enemyGone;
    float after;
  };
  // The rate before the battle is half a unit per second, so half a second moves the bar by 0.25
  // from 0.5: down without troops, up without enemies, and not at all with both present.
  const Case cases[] = {
      {"no troop yet", false, false, 0.25f},
      {"troops and an enemy: still", true, false, 0.5f},
      {"troops and no enemy", true, true, 0.75f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlacementScene s;
    s.Step();
    if (k.enemyGone) KillEnemies(s);
    if (k.placeTroop) s.placer->placeUnit(Vec3(6, 0, 0), true);
    SetFill(s, 0.5f);
    s.StepSeconds(0.5);
    EXPECT_NEAR(Fill(s), k.after, 0.01f);
  }
}

TEST(CharacterPlacementBattle, TheSpeedDropdownSetsTheGameSpeedAndSpeedZeroMutes) {
  PlacementScene s;
  s.Step();
  lh::Dropdown* speed = s.FindPath("Canvas/Speed")->GetComponent<lh::Dropdown>();
  struct Case {
    int option;
    float timeScale;
    float output;  // what the mixer scales by; the player's volume stays 0.4
  };
  s.audio.SetMasterVolume(0.4f);
  // Each option is worth half its index, so option 3 gives 1.5. Option 0 is visited twice, the
  // second time from a running speed, and the steps after it check that sound returns at the
  // player's own 0.4.
  const Case cases[] = {{0, 0, 0}, {3, 1.5f, 0.4f}, {1, 0.5f, 0.4f}, {0, 0, 0}, {4, 2, 0.4f}, {2, 1, 0.4f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.option);
    speed->SetValue(k.option);
    EXPECT_FLOAT_EQ(s.world().time().timeScale, k.timeScale);
    EXPECT_FLOAT_EQ(s.audio.OutputVolume(), k.output);
    EXPECT_FLOAT_EQ(s.audio.masterVolume(), 0.4f);
  }
}

TEST(CharacterPlacementBattle, WhilePausedTheBattlePanelsWait) {
  PlacementScene s;
  s.Step();
  s.placer->placeUnit(Vec3(6, 0, 0), true);
  s.FindPath("Canvas/Speed")->GetComponent<lh::Dropdown>()->SetValue(0);
  s.placer->startBattle();
  // These 120 frames add up to two seconds of unscaled time, four times the panel delay, but at
  // time scale 0 game time stands still.
  for (int i = 0; i < 120; ++i) s.world().Step(1.0f / 60);
  EXPECT_NE(s.FindPath("Canvas/LeftPanel"), nullptr) << "the wait runs on game time";
  // Option 2 restores normal speed, and the whole half second still has to pass from here.
  s.FindPath("Canvas/Speed")->GetComponent<lh::Dropdown>()->SetValue(2);
  s.StepSeconds(0.55);
  EXPECT_EQ(s.FindPath("Canvas/LeftPanel"), nullptr);
}

}  // namespace
