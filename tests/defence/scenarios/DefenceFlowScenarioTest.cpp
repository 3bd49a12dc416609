// The defence scene played through the linehold binary the way a player plays
// it: strokes on the ground, the battle, the end banners and their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScenarioKit.h"

namespace {

using namespace scenario;

const fs::path kWinScript = kSource / "tests/scenarios/defence_level1_win.jsonl";
const fs::path kDefeatScript = kSource / "tests/scenarios/defence_level1_defeat.jsonl";

// Level 1's line in front of the king (5 soldiers), starting a second after the load.
std::vector<json> Level1Line(int start = 60, int* end = nullptr) { return Stroke(Line(-2.05, 0.45, 1.45), start, end); }

// Distance on the ground plane: a dumped position is x, y, z, and the height at index 1 is left
// out.
double Distance(const json& position, Ground g) {
  return std::hypot(position[0].get<double>() - g.x, position[2].get<double>() - g.z);
}

using DefenceFlow = DefenceScenario;

TEST_F(DefenceFlow, WinScriptShowsPlaceBattleVictoryOnHudAndCamera) {
  // The second argument is the frame at which the run stops and the dump is taken, so the trace
  // covers the whole run and the dump only its end.
  Outcome r = PlayFile(kWinScript, 700, "win");
  // The HUD state manager's widgets go through exactly these states, and the
  // level camera through exactly these framings.
  EXPECT_EQ(Collapse(StateNames(r.hud)), (std::vector<std::string>{"PlaceHumans", "StartBattle", "Victory"}));
  const auto camera = AnimatorValues(r.trace, "LevelCamera");
  EXPECT_EQ(Collapse(Values(camera)), (std::vector<int>{0, 1, 2}));
  // Each camera cue comes in the frame of its HUD state.
  auto cameraFrame = [&](int value) {
    for (const auto& [frame, v] : camera)
      if (v == value) return frame;
    // Differs from the -2 used below for a missing HUD state, so a cue and a state that are both
    // absent do not compare as equal.
    return -1;
  };
  EXPECT_EQ(cameraFrame(0), FirstHud(r.hud, "PlaceHumans").value_or(-2));
  EXPECT_EQ(cameraFrame(1), FirstHud(r.hud, "StartBattle").value_or(-2));
  EXPECT_EQ(cameraFrame(2), FirstHud(r.hud, "Victory").value_or(-2));
  // The battle starts at the lift of the finger (frame 71 of the script).
  EXPECT_EQ(FirstHud(r.hud, "StartBattle"), 71);

  const json& level = Component(r.dump, "Level1(Clone)", "Level");
  // The phase stays at BATTLE after the victory; the HUD state and the camera cue tell that the
  // level is over.
  EXPECT_EQ(level["state"]["Phase"], "BATTLE");
  EXPECT_EQ(level["state"]["SpawnedSoldiers"], 5);
  EXPECT_GT(Component(r.dump, "King", "Health")["state"]["CurrentHitPoints"].get<double>(), 0);
  EXPECT_TRUE(ObjectsAt(r.dump, "Level1(Clone)/Spawner1/Enemy(Clone)", true).empty()) << "every enemy is gone";
}

TEST_F(DefenceFlow, DefeatScriptLosesTheUnguardedKing) {
  Outcome r = PlayFile(kDefeatScript, 1100, "defeat");
  EXPECT_EQ(Collapse(StateNames(r.hud)), (std::vector<std::string>{"PlaceHumans", "StartBattle", "Loose"}));
  // A defeat ends on the same camera value, 2, as a victory, so the HUD state is what tells the
  // two apart.
  EXPECT_EQ(Collapse(Values(AnimatorValues(r.trace, "LevelCamera"))), (std::vector<int>{0, 1, 2}));
  const json* king = FindObject(r.dump, "King");
  ASSERT_NE(king, nullptr);
  EXPECT_FALSE((*king)["activeSelf"].get<bool>()) << "a dead king hides";
  EXPECT_LE(Component(r.dump, "King", "Health")["state"]["CurrentHitPoints"].get<double>(), 0);
  EXPECT_FALSE(FindObject(r.dump, "KingHealthBar")->at("activeSelf").get<bool>());
  EXPECT_TRUE(ObjectsAt(r.dump, kSoldiers, true).empty()) << "all soldiers die with the king";
}

TEST_F(DefenceFlow, BattleStartsOnlyWhenAStrokeSpendsTheAllowance) {
  // Three soldiers (1.1 m at 0.5 m spacing: clear of the third point's edge), lift, then a
  // stroke far longer than the two left.
  int firstEnd = 0, secondEnd = 0;
  // From -2.05 to -0.95 at a spacing of 0.5 there is room for points at 0, 0.5 and 1.0 metres,
  // hence three soldiers. The second stroke is 4 metres long, room for nine, but only two are
  // left.
  std::vector<json> script = Stroke(Line(-2.05, -0.95, 1.45), 60, &firstEnd);
  Append(script, Stroke(Line(-0.55, 3.45, 1.45), 100, &secondEnd));

  // Frame 95 lies after the first lift and before the second stroke begins at frame 100, so the
  // dump shows the pause between them.
  Outcome partial = Play(script, 95, "partial");
  EXPECT_EQ(Collapse(StateNames(partial.hud)), (std::vector<std::string>{"PlaceHumans"}));
  const json& level = Component(partial.dump, "Level1(Clone)", "Level");
  EXPECT_EQ(level["state"]["Phase"], "TACTIC");
  EXPECT_EQ(level["state"]["SpawnedSoldiers"], 3);
  EXPECT_EQ(ObjectsAt(partial.dump, kSoldiers, true).size(), 3u);
  const auto counter = Texts(partial.trace, "Canvas/AvailableSoldiersToSpawn/Value");
  ASSERT_FALSE(counter.empty());
  // The allowance of 5 less the three soldiers already placed.
  EXPECT_EQ(counter.back().second, "2");

  Outcome full = Play(script, 200, "full");
  // The fifth soldier appears while the finger is still down, but the battle waits for the lift.
  EXPECT_EQ(FirstHud(full.hud, "StartBattle"), secondEnd) << "the battle starts as the finger lifts";
  EXPECT_EQ(Collapse(Values(AnimatorValues(full.trace, "LevelCamera"))), (std::vector<int>{0, 1}));
  std::vector<std::string> shown;
  for (const auto& [frame, text] : Texts(full.trace, "Canvas/AvailableSoldiersToSpawn/Value")) shown.push_back(text);
  // The counter goes down one soldier at a time and stops at 0, although the second stroke goes
  // on.
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(Component(full.dump, "Level1(Clone)", "Level")["state"]["SpawnedSoldiers"], 5)
      << "never past the allowance";
  EXPECT_EQ(ObjectsAt(full.dump, kSoldiers, true).size(), 5u);
}

TEST_F(DefenceFlow, WavesLeaveOnTheGameClock) {
  // A level of our own: Spawner1 2x2 at once and 2x2 eight seconds later, Spawner2
  // 2x3 after three seconds. The soldiers stand far off so that nothing dies this early.
  const fs::path assets = AssetsWithLevels({"WaveClock"});
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the first Play reads it. Its name has to match the one given to AssetsWithLevels.
  std::ofstream(assets / "templates/levels/WaveClock.json") << R"({
  "components": {"Level": {"maxAvailableSoldiers": 10}},
  "children": [
    {"name": "Spawner1", "position": [-6, 0, 13], "components": {"EnemySpawner": {"enemyPrefab": "Enemy",
      "distanceBetweenEnemies": 1.2, "waves": ["Wave 2x2 after 0s", "Wave 2x2 after 8s"]}}},
    {"name": "Spawner2", "position": [6, 0, 13], "components": {"EnemySpawner": {"enemyPrefab": "Enemy",
      "distanceBetweenEnemies": 1.2, "waves": ["Wave 2x3 after 3s"]}}}
  ]
})";
  // Receives the frame in which the stroke ends, not the one in which it begins: the lift starts
  // the battle, and the probes below count from there.
  int start = 0;
  // Five metres at a spacing of 0.5 give eleven points, enough to spend the allowance of 10 and so
  // to start the battle.
  const std::vector<json> script = Stroke(Line(5.5, 10.5, -7), 60, &start);
  struct Probe {
    int frame;
    int active1, wave1, active2, wave2;
  };
  // The game runs at 60 frames a second, so start + 3 * 60 is three seconds into the battle. The
  // probes keep three frames away from each release, which leaves room for rounding in the clock.
  const std::vector<Probe> probes = {
      {start - 1, 0, 0, 0, 0},           // tactic phase: nothing out
      {start, 4, 1, 0, 0},               // battle start: the first wave at once
      {start + 3 * 60 - 3, 4, 1, 0, 0},  // just before three seconds
      {start + 3 * 60 + 3, 4, 1, 6, 1},  // just after
      {start + 8 * 60 - 3, 4, 1, 6, 1},  // just before eight seconds
      {start + 8 * 60 + 3, 8, 2, 6, 1},  // just after; every wave is out
  };
  std::vector<double> lastSpawn1, lastSpawn2;
  for (const Probe& p : probes) {
    SCOPED_TRACE("frame " + std::to_string(p.frame));
    // Each probe plays the script again from the beginning and stops at its own frame. This works
    // because the same script gives the same run.
    Outcome r = Play(script, p.frame, "f" + std::to_string(p.frame), assets);
    EXPECT_EQ(ObjectsAt(r.dump, "WaveClock(Clone)/Spawner1/Enemy(Clone)", true).size(), static_cast<size_t>(p.active1));
    EXPECT_EQ(ObjectsAt(r.dump, "WaveClock(Clone)/Spawner2/Enemy(Clone)", true).size(), static_cast<size_t>(p.active2));
    const json& s1 = Component(r.dump, "WaveClock(Clone)/Spawner1", "EnemySpawner")["state"];
    const json& s2 = Component(r.dump, "WaveClock(Clone)/Spawner2", "EnemySpawner")["state"];
    EXPECT_EQ(s1["nextWaveId"], p.wave1);
    EXPECT_EQ(s2["nextWaveId"], p.wave2);
    // One entry for each probe, so the indices used after the loop are those of the probe table.
    lastSpawn1.push_back(s1["lastSpawnTime"].get<double>());
    lastSpawn2.push_back(s2["lastSpawnTime"].get<double>());
  }
  // The release times are the battle start plus the delays, to the frame.
  const double battle = lastSpawn1[1];
  // Probe 1 gives the battle start, as Spawner1's first wave has no delay. Probe 3 comes just
  // after Spawner2's wave and probe 5 just after Spawner1's second. The tolerance is one frame and
  // a little for rounding.
  EXPECT_NEAR(lastSpawn2[3] - battle, 3.0, 1.0 / 60 + 1e-4);
  EXPECT_NEAR(lastSpawn1[5] - battle, 8.0, 1.0 / 60 + 1e-4);
}

TEST_F(DefenceFlow, NextLevelButtonLoadsLevelTwo) {
  // A first run finds the frame of the victory. The second run uses the same stroke, so it wins in
  // the same frame and the click can be placed 30 frames later.
  Outcome first = Play(Level1Line(), 700, "won");
  const auto lastVictory = LastHud(first.hud, "Victory");
  ASSERT_TRUE(lastVictory.has_value());
  const int press = *lastVictory + 30;

  std::vector<json> script = Level1Line();
  script.push_back(Click(press, "Canvas/NextLevelButton"));
  // The load comes 120 frames after the press, two seconds at 60 frames a second, so 200 frames
  // leave the new level time to settle.
  Outcome r = Play(script, press + 200, "next");
  EXPECT_EQ(Collapse(StateNames(r.hud)),
            (std::vector<std::string>{"PlaceHumans", "StartBattle", "Victory", "PlaceHumans"}));
  // The HUD changes at the press, and the load sets it once more.
  EXPECT_EQ(FirstHud(r.hud, "PlaceHumans", 1), press);
  EXPECT_NEAR(LastHud(r.hud, "PlaceHumans").value_or(0), press + 120, 2);
  // The level changes two seconds later: new labels, full counter, camera back to the tactic framing.
  const auto labels = Texts(r.trace, "Canvas/LevelProgress/CurrentLevel/Label");
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back().second, "2");
  EXPECT_NEAR(labels.back().first, press + 120, 2);
  // Level2's own allowance, so the counter was filled from the new level and not from the old one.
  EXPECT_EQ(Texts(r.trace, "Canvas/AvailableSoldiersToSpawn/Value").back().second, "8");
  EXPECT_EQ(Collapse(Values(AnimatorValues(r.trace, "LevelCamera"))), (std::vector<int>{0, 1, 2, 0}));

  const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
  EXPECT_EQ(manager["CurrentLevel"], "Level2(Clone)");
  EXPECT_EQ(manager["visibleLevel"], 2);
  // The id counts from 0 and the shown number from 1, so with the second level open both read 2.
  // The id has not wrapped, so the list goes on after Level2.
  EXPECT_EQ(manager["nextLevelId"], 2);
  EXPECT_EQ(FindObject(r.dump, "Level1(Clone)"), nullptr) << "the old level is destroyed";
  EXPECT_EQ(Component(r.dump, "Level2(Clone)", "Level")["state"]["Phase"], "TACTIC");
  EXPECT_TRUE(ObjectsAt(r.dump, kSoldiers, true).empty()) << "the old soldiers are gone";
}

TEST_F(DefenceFlow, KingDeathDefeatAndRestartReplaysTheSameLevel) {
  Outcome lost = PlayFile(kDefeatScript, 1100, "lost");
  const auto defeat = FirstHud(lost.hud, "Loose");
  ASSERT_TRUE(defeat.has_value());
  // The click comes a second after the defeat.
  const int press = *defeat + 60;

  std::vector<json> script;
  {
    // The script file holds one JSON event per line. Reading it here instead of using PlayFile
    // lets the test append the click on the restart button.
    std::ifstream in(kDefeatScript);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) script.push_back(json::parse(line));
  }
  script.push_back(Click(press, "Canvas/RestartButton"));
  Outcome r = Play(script, press + 200, "restart");
  EXPECT_EQ(Collapse(StateNames(r.hud)),
            (std::vector<std::string>{"PlaceHumans", "StartBattle", "Loose", "PlaceHumans"}));
  EXPECT_EQ(FirstHud(r.hud, "PlaceHumans", 1), press);
  EXPECT_NEAR(LastHud(r.hud, "PlaceHumans").value_or(0), press + 120, 2) << "the reload two seconds later";
  EXPECT_EQ(Collapse(Values(AnimatorValues(r.trace, "LevelCamera"))), (std::vector<int>{0, 1, 2, 0}));
  // The same template, the same shown number, a full counter and a revived king.
  const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
  EXPECT_EQ(manager["CurrentLevel"], "Level1(Clone)");
  EXPECT_EQ(manager["visibleLevel"], 1);
  // Still 1: a restart does not move on through the list.
  EXPECT_EQ(manager["nextLevelId"], 1);
  const json& level = Component(r.dump, "Level1(Clone)", "Level")["state"];
  EXPECT_EQ(level["Phase"], "TACTIC");
  // The level is a new instance, so the five soldiers of the lost battle no longer count against
  // the allowance.
  EXPECT_EQ(level["SpawnedSoldiers"], 0);
  EXPECT_EQ(Component(r.dump, "Canvas/LevelProgress/CurrentLevel/Label", "Text")["fields"]["text"], "1");
  EXPECT_EQ(Texts(r.trace, "Canvas/AvailableSoldiersToSpawn/Value").back().second, "5");
  const json* king = FindObject(r.dump, "King");
  ASSERT_NE(king, nullptr);
  EXPECT_TRUE((*king)["activeSelf"].get<bool>());
  EXPECT_EQ(Component(r.dump, "King", "Health")["state"]["CurrentHitPoints"], 300);
  // The king stands at the level's start position again, compared in x and z only.
  EXPECT_LT(Distance((*king)["position"], {-0.8, -3.05}), 1e-3);
  EXPECT_TRUE(ObjectsAt(r.dump, "Level1(Clone)/Spawner1/Enemy(Clone)", true).empty()) << "a fresh level, nothing out";
  // The trace shows the tutorial hand again: the level asks for it.
  bool handAfterReload = false;
  for (const auto& [frame, value] : AnimatorValues(r.trace, "Canvas/TutorialHand"))
    handAfterReload |= frame > press + 100 && value == 1;
  EXPECT_TRUE(handAfterReload);
}

TEST_F(DefenceFlow, BattleStrokeSendsTheSoldiersToTheNewLine) {
  int battle = 0, end = 0;
  // Takes the frame of the lift, which is also when the battle starts, so the second stroke can be
  // placed a second after it.
  std::vector<json> script = Level1Line(60, &battle);
  // A second line, closer to the king and longer than five soldiers need, drawn a
  // second into the battle: it shows one marker per soldier and no more.
  Append(script, Stroke(Line(-3.0, 1.0, -1.0), battle + 60, &end));
  const std::string markers = "PlayerSoldierSpawnManager/spawnPointsParent/SpawnPoint(Clone)";
  // The last frame before the lift: the line is drawn in full but gives no order yet.
  Outcome drawing = Play(script, end - 1, "drawing");
  EXPECT_EQ(ObjectsAt(drawing.dump, markers, true).size(), 5u);
  for (const json* s : ObjectsAt(drawing.dump, kSoldiers, true))
    EXPECT_GT(s->at("position")[2].get<double>(), 1.0) << "nobody moves before the lift";

  Outcome moving = Play(script, end + 2, "moving");
  EXPECT_TRUE(ObjectsAt(moving.dump, markers, true).empty()) << "the lift clears the stroke";
  EXPECT_EQ(Component(moving.dump, "Level1(Clone)", "Level")["state"]["SpawnedSoldiers"], 5) << "no new soldiers";
  const auto soldiers = ObjectsAt(moving.dump, kSoldiers, true);
  ASSERT_EQ(soldiers.size(), 5u);
  std::vector<double> targetsX;
  for (const json* s : soldiers) {
    const json& unit = FindComponent(*s, "OptimizedUnit")->at("state");
    EXPECT_EQ(unit["stateMachine"], "MOVE");
    // The flag may be absent from the dump, so it is checked only where it is present; the target
    // below is required in any case.
    if (unit.contains("hasNavigationTarget")) {
      EXPECT_TRUE(unit["hasNavigationTarget"].get<bool>());
    }
    const json& target = unit["navigationTarget"];
    ASSERT_TRUE(target.is_array()) << "a point to walk to";
    // The depth of the new line, while the soldiers themselves are still beyond 1.0 on the old
    // one.
    EXPECT_NEAR(target[2].get<double>(), -1.0, 0.05);
    targetsX.push_back(target[0].get<double>());
    const json& agent = FindComponent(*s, "NavMeshAgent")->at("state");
    EXPECT_NEAR(agent["destination"][2].get<double>(), -1.0, 0.05);
    EXPECT_GT(s->at("position")[2].get<double>(), 1.0) << "still on the old line";
  }
  // One spawn point of the new line each.
  std::sort(targetsX.begin(), targetsX.end());
  // The expected targets are -3.0, -2.5, -2.0, -1.5 and -1.0. They are sorted first because it
  // does not matter which soldier takes which point, only that no two share one.
  for (size_t i = 0; i < targetsX.size(); ++i) EXPECT_NEAR(targetsX[i], -3.0 + 0.5 * i, 0.05);

  // Two seconds after the lift the soldiers have had time to walk over. The bounds are the outer
  // targets, -3.0 and -1.0, widened by 0.3 for soldiers that stop a little off their point.
  Outcome arrived = Play(script, end + 120, "arrived");
  for (const json* s : ObjectsAt(arrived.dump, kSoldiers, true)) {
    const json& p = s->at("position");
    EXPECT_NEAR(p[2].get<double>(), -1.0, 0.3);
    EXPECT_GE(p[0].get<double>(), -3.3);
    EXPECT_LE(p[0].get<double>(), -0.7);
  }
  EXPECT_EQ(ObjectsAt(arrived.dump, kSoldiers, true).size(), 5u);
}

TEST_F(DefenceFlow, TutorialHandShowsOnTheTutorialLevelUntilTheFirstTouch) {
  Outcome r = Play(Level1Line(60), 300, "hand");
  const auto hand = AnimatorValues(r.trace, "Canvas/TutorialHand");
  bool shownBefore = false, shownAfter = false;
  // Stays at -1 if the hand gives no values at all, so the comparison with 60 fails then as well.
  int lastFrame = -1;
  for (const auto& [frame, value] : hand) {
    // The stroke begins at frame 60, so this is where the first touch divides the trace. The value
    // 1 means that the hand is shown.
    if (frame < 60) shownBefore |= value == 1;
    if (frame >= 60) shownAfter |= value == 1;
    lastFrame = std::max(lastFrame, frame);
  }
  EXPECT_TRUE(shownBefore) << "the hand circles above the king while the player has not touched";
  EXPECT_FALSE(shownAfter) << "the first touch puts it away";
  EXPECT_EQ(lastFrame, 60) << "and it stops moving";
  ASSERT_FALSE(hand.empty());
  // The touch itself gives the last value, 2, which puts the hand away.
  EXPECT_EQ(hand.back().second, 2);
  EXPECT_FALSE(
      Component(r.dump, "Canvas/TutorialHand", "TutorialHandController")["state"]["shouldAnimate"].get<bool>());

  // Level 2 does not ask for the hand.
  Outcome plain = Play({}, 60, "plain", AssetsWithLevels({"Level2"}));
  for (const auto& [frame, value] : AnimatorValues(plain.trace, "Canvas/TutorialHand"))
    EXPECT_NE(value, 1) << "frame " << frame;
  EXPECT_FALSE(
      Component(plain.dump, "Canvas/TutorialHand", "TutorialHandController")["state"]["shouldAnimate"].get<bool>());
}

TEST_F(DefenceFlow, LevelListStartsAgainAfterTheLastTemplate) {
  const fs::path assets = AssetsWithLevels({"Level1", "Level2"});
  const std::vector<std::vector<Ground>> lines = {Line(-2.05, 0.45, 1.45), GuardArc(ReadLevel("Level2"), 120)};
  // The script grows from level to level. Each round adds a stroke, plays everything from the
  // beginning to find the victory, and then adds the click that opens the next level.
  std::vector<json> script;
  int start = 60;
  for (size_t i = 0; i < lines.size(); ++i) {
    Append(script, Stroke(lines[i], start));
    // 2400 frames are 40 seconds for the battle. If it is not won by then, the check below stops
    // the test before the missing frame is used.
    Outcome r = Play(script, start + 2400, "lv" + std::to_string(i + 1), assets);
    const auto won = LastHud(r.hud, "Victory");
    ASSERT_TRUE(won.has_value()) << "level " << i + 1 << " won";
    ASSERT_FALSE(FirstHud(r.hud, "Loose").has_value());
    script.push_back(Click(*won + 30, "Canvas/NextLevelButton"));
    // The click comes 30 frames after the victory, the load 120 frames later, and the next stroke
    // another 60 after that, when the new level is ready for it.
    start = *won + 30 + 120 + 60;
  }
  // Stops where a third stroke would begin, so the level opened last is still in its tactic phase.
  Outcome r = Play(script, start, "cycled", assets);
  const json& manager = Component(r.dump, "LevelManager", "LevelManager")["state"];
  EXPECT_EQ(manager["CurrentLevel"], "Level1(Clone)") << "the first template again";
  EXPECT_EQ(manager["visibleLevel"], 3) << "while the shown number keeps counting";
  // Template 0 is open again, so the next id is 1, just as after the first load.
  EXPECT_EQ(manager["nextLevelId"], 1);
  std::vector<std::string> numbers;
  for (const auto& [frame, text] : Texts(r.trace, "Canvas/LevelProgress/CurrentLevel/Label")) numbers.push_back(text);
  EXPECT_EQ(numbers, (std::vector<std::string>{"2", "3"})) << "the scene's label already reads 1";
  EXPECT_EQ(Component(r.dump, "Canvas/LevelProgress/CurrentLevel/Label", "Text")["fields"]["text"], "3");
  EXPECT_EQ(Component(r.dump, "Level1(Clone)", "Level")["state"]["Phase"], "TACTIC");
  EXPECT_EQ(FindObject(r.dump, "Level2(Clone)"), nullptr);
}

TEST_F(DefenceFlow, SameScriptGivesTheSameTraceAndDump) {
  // The two runs have names of their own, so the second does not overwrite the files of the first.
  Outcome a = PlayFile(kWinScript, 700, "a");
  Outcome b = PlayFile(kWinScript, 700, "b");
  // Two empty traces would be equal as well, so the comparison needs this to mean anything.
  ASSERT_FALSE(a.trace.empty());
  // Compares the files as raw text, so even a change in order or number format counts. EXPECT_TRUE
  // keeps a failure from printing both files in full.
  EXPECT_TRUE(ReadFile(a.traceFile) == ReadFile(b.traceFile)) << "traces differ";
  EXPECT_TRUE(ReadFile(a.dumpFile) == ReadFile(b.dumpFile)) << "dumps differ";
}

}  // namespace
