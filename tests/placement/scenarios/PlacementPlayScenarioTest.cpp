// Placement level 1 (Meadow) played by pointer through the linehold binary:
// troops put down by taps on the battleground, turned with the right button,
// erased with the erase button, the "x" key and grid-view clicks; the battle
// started and watched (targets shared out, arrows, the game speed); and where
// the end panel's buttons lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"

namespace {

using namespace placement_scenario;
using scenario::FindComponent;
using scenario::FindObject;
using scenario::Texts;

using PlacementPlay = PlacementScenario;

const fs::path kWinScript = scenario::kSource / "tests/scenarios/placement_level1_win.jsonl";
const fs::path kDefeatScript = scenario::kSource / "tests/scenarios/placement_level1_defeat.jsonl";
constexpr int kWinStart = 80;  // the start click of both committed scripts

// The cells the win script taps, in order (the seventh is past the budget).
const std::vector<std::pair<double, double>> kWinTaps = {{3, -3}, {3, -1}, {3, 1}, {3, 3}, {5, -1}, {5, 1}, {5, 3}};

// The component `type` of a dumped object; fails the test when it is missing.
const json& Part(const json& object, const std::string& type) {
  static const json kNone = json::object({{"fields", json::object()}, {"state", json::object()}});
  if (const json* c = FindComponent(object, type)) return *c;
  ADD_FAILURE() << "no " << type << " on " << object.at("path");
  return kNone;
}

std::vector<std::string> CoinTexts(const Outcome& r) {
  std::vector<std::string> out;
  for (const auto& [frame, text] : Texts(r.trace, "Canvas/Buttons/Coins/Amount")) out.push_back(text);
  return out;
}

// Where the troops stand, x and z rounded to centimetres, sorted.
std::vector<std::pair<double, double>> TroopSpots(const json& dump) {
  std::vector<std::pair<double, double>> out;
  for (const json* t : Troops(dump)) {
    const json& p = t->at("position");
    out.push_back({std::round(p[0].get<double>() * 100) / 100, std::round(p[2].get<double>() * 100) / 100});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every unit's position by path and index among those of the same path.
std::vector<std::string> UnitPositions(const json& dump) {
  std::vector<std::string> out;
  for (const json& o : dump.at("objects"))
    if (o.at("tag") == "Knight" || o.at("tag") == "Enemy") out.push_back(o.at("path").dump() + o.at("position").dump());
  return out;
}

// The first `troops` taps of the win script, two frames apart, then its start click.
std::vector<json> TapsThenStart(int troops, int firstFrame = 60) {
  std::vector<json> script;
  for (int i = 0; i < troops; ++i) {
    const std::vector<json> tap = Tap(firstFrame + 2 * i, kWinTaps[i].first, kWinTaps[i].second);
    script.insert(script.end(), tap.begin(), tap.end());
  }
  script.push_back({{"frame", kWinStart}, {"click", "Canvas/Buttons/StartButton"}});
  return script;
}

// The committed win script, from a new player's empty data folder: six
// swordsmen tapped onto the cells they were tapped at, a seventh tap refused
// by the budget, and the battle won with level 1 stored as won and level 2 as
// the one to play.
TEST_F(PlacementPlay, TheWinScriptPlacesSixByPointerWithinTheBudgetAndWins) {
  const Outcome placed = PlayFile("Meadow", -1, kWinScript, kWinStart - 1, "placed");
  ASSERT_EQ(placed.status, 0) << placed.err;
  std::vector<std::pair<double, double>> six(kWinTaps.begin(), kWinTaps.begin() + 6);
  std::sort(six.begin(), six.end());
  EXPECT_EQ(TroopSpots(placed.dump), six);
  EXPECT_EQ(CoinTexts(placed), (std::vector<std::string>{"60", "50", "40", "30", "20", "10", "0"}));
  EXPECT_EQ(Placement(placed.dump).at("coins"), 0);

  const Outcome r = PlayFile("Meadow", -1, kWinScript, 900, "win");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Logs(r), std::vector<std::string>{});
  EXPECT_EQ(EndTriggers(r), std::vector<std::string>{"victory"});
  EXPECT_EQ(PrefsWrites(r), (std::vector<std::string>{"level1=1", "level=1"}));
  EXPECT_EQ(StoredProgress(r.dump), (json{{"level", 1}, {"level1", 1}}));
}

// The committed defeat script: one swordsman against three raiders loses, and
// nothing of the play is stored, neither in the trace nor in the data folder
// (the settings menu seeds its own keys at a new player's first start).
TEST_F(PlacementPlay, TheDefeatScriptLosesAndStoresNothing) {
  const Outcome r = PlayFile("Meadow", -1, kDefeatScript, 900, "defeat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Logs(r), std::vector<std::string>{});
  EXPECT_EQ(EndTriggers(r), std::vector<std::string>{"defeat"});
  EXPECT_EQ(PrefsWrites(r), std::vector<std::string>{});
  EXPECT_EQ(StoredProgress(r.dump), json::object());
}

// Once the battle has started, taps on free cells, grid-view clicks and the
// erase key place and erase nothing: the coins left stay unspent.
TEST_F(PlacementPlay, PlacingIsClosedOnceTheBattleStarts) {
  std::vector<json> script = TapsThenStart(5);
  for (const json& line : Tap(kWinStart + 5, 9, 5)) script.push_back(line);
  script.push_back({{"frame", kWinStart + 8}, {"key", "x"}, {"down", true}});
  for (const json& line : Tap(kWinStart + 9, 3, -3)) script.push_back(line);
  script.push_back({{"frame", kWinStart + 11}, {"key", "x"}, {"down", false}});
  script.push_back({{"frame", kWinStart + 12}, {"click", "Canvas/GridView/Cells/20"}});
  const Outcome r = Play("Meadow", 0, script, kWinStart + 20, "closed");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(CoinTexts(r), (std::vector<std::string>{"60", "50", "40", "30", "20", "10"}));
  EXPECT_EQ(Troops(r.dump).size(), 5u);
  const json state = Placement(r.dump);
  EXPECT_TRUE(state.at("placementClosed").get<bool>());
  EXPECT_FALSE(state.at("erasing").get<bool>());
  EXPECT_TRUE(state.at("currentDemoCharacter").is_null());
}

// Troops start out facing the enemy (yaw −90: along −x). Each right click
// turns the troop to be placed on by the level's rotation step (45 degrees);
// the troop tapped down keeps the turn, and so does the demo character that
// follows the pointer. The dump's angles run from 0 to 360.
TEST_F(PlacementPlay, TheRightButtonTurnsTheTroopBeforeItIsPlaced) {
  struct Case {
    int rightClicks;
    int rotation;
    double yaw;
  };
  for (const Case c : {Case{0, -90, 270}, Case{1, -45, 315}, Case{3, 45, 45}, Case{6, 180, 180}}) {
    SCOPED_TRACE(std::to_string(c.rightClicks) + " right clicks");
    std::vector<json> script;
    for (int i = 0; i < c.rightClicks; ++i) {
      script.push_back({{"frame", 45 + 2 * i}, {"mouse_button", 1}, {"down", true}});
      script.push_back({{"frame", 45 + 2 * i}, {"mouse_button", 1}, {"down", false}});
    }
    for (const json& line : Tap(70, 3, 1)) script.push_back(line);
    const Outcome r = Play("Meadow", 0, script, 75, "turn" + std::to_string(c.rightClicks));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<const json*> troops = Troops(r.dump);
    ASSERT_EQ(troops.size(), 1u);
    EXPECT_NEAR(troops[0]->at("eulerAngles")[1].get<double>(), c.yaw, 0.01);
    const json state = Placement(r.dump);
    EXPECT_EQ(state.at("rotation"), c.rotation);
    const json* demo = FindObject(r.dump, state.at("currentDemoCharacter").get<std::string>());
    ASSERT_NE(demo, nullptr);
    EXPECT_NEAR(demo->at("eulerAngles")[1].get<double>(), c.yaw, 0.01);
  }
}

// A click on an empty grid-view cell puts the chosen troop on that cell of the
// field and shows its icon there; a second click on the cell takes it away,
// hides the icon and gives the coins back.
TEST_F(PlacementPlay, AGridViewClickPlacesAndASecondClickErases) {
  const std::vector<json> place = {{{"frame", 60}, {"click", "Canvas/Buttons/GridButton"}},
                                   {{"frame", 90}, {"click", "Canvas/LeftPanel/Characters/3"}},
                                   {{"frame", 91}, {"click", "Canvas/GridView/Cells/10"}}};
  std::vector<json> erase = place;
  erase.push_back({{"frame", 95}, {"click", "Canvas/GridView/Cells/10"}});
  const Outcome placed = Play("Meadow", 0, place, 93, "place");
  const Outcome erased = Play("Meadow", 0, erase, 97, "erase");
  ASSERT_EQ(placed.status, 0) << placed.err;
  ASSERT_EQ(erased.status, 0) << erased.err;
  EXPECT_EQ(Logs(placed), std::vector<std::string>{});
  EXPECT_EQ(Logs(erased), std::vector<std::string>{});

  // cell 10: row 1 (x 5), column 2 (z −3); a hammer knight costs 25
  const std::vector<const json*> troops = Troops(placed.dump);
  ASSERT_EQ(troops.size(), 1u);
  EXPECT_EQ(troops[0]->at("name"), "Hammer knight(Clone)");
  EXPECT_EQ(TroopSpots(placed.dump), (std::vector<std::pair<double, double>>{{5, -3}}));
  const json* icon = FindObject(placed.dump, "Canvas/GridView/Cells/10/Icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->at("activeSelf").get<bool>());
  EXPECT_EQ(Placement(placed.dump).at("coins"), 35);

  EXPECT_TRUE(Troops(erased.dump).empty());
  icon = FindObject(erased.dump, "Canvas/GridView/Cells/10/Icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->at("activeSelf").get<bool>());
  EXPECT_EQ(CoinTexts(erased), (std::vector<std::string>{"60", "35", "60"}));
}

// Two ways to erase by pointer: the erase button turns taps into erasing
// until it is pressed again, and holding "x" erases what the pointer sweeps
// over until the key is let go; placing works again after each.
TEST_F(PlacementPlay, TheEraseButtonAndTheEraseKeyTakeTroopsAway) {
  std::vector<json> script = TapsThenStart(4);
  script.pop_back();  // no battle
  auto add = [&script](const std::vector<json>& lines) { script.insert(script.end(), lines.begin(), lines.end()); };
  // the erase button: (3, −3) erased, (9, 5) a free cell, nothing happens
  script.push_back({{"frame", 70}, {"click", "Canvas/Buttons/Erase"}});
  add(Tap(72, 3, -3));
  add(Tap(74, 9, 5));
  script.push_back({{"frame", 76}, {"click", "Canvas/Buttons/Erase"}});
  add(Tap(78, 9, 5));  // placing again: a swordsman at (9, 5)
  // "x": a finger down beside the field (nothing placed), the key held while it
  // sweeps over (3, −1) and (3, 1), lifted before the key is let go
  script.push_back({{"frame", 82}, {"touch", "began"}, {"world", json::array({-5, 0, -1})}});
  script.push_back({{"frame", 83}, {"key", "x"}, {"down", true}});
  script.push_back({{"frame", 84}, {"touch", "moved"}, {"world", json::array({3, 0, -1})}});
  script.push_back({{"frame", 85}, {"touch", "moved"}, {"world", json::array({3, 0, 1})}});
  script.push_back({{"frame", 86}, {"touch", "ended"}, {"world", json::array({3, 0, 1})}});
  script.push_back({{"frame", 88}, {"key", "x"}, {"down", false}});
  add(Tap(90, 7, -5));  // placing again: a swordsman at (7, −5)

  struct Case {
    int frames;
    std::vector<std::pair<double, double>> spots;
    bool erasing;
  };
  const std::vector<Case> cases = {
      {71, {{3, -3}, {3, -1}, {3, 1}, {3, 3}}, true},
      {75, {{3, -1}, {3, 1}, {3, 3}}, true},
      {80, {{3, -1}, {3, 1}, {3, 3}, {9, 5}}, false},
      {87, {{3, 3}, {9, 5}}, true},
      {92, {{3, 3}, {7, -5}, {9, 5}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("after frame " + std::to_string(c.frames));
    const Outcome r = Play("Meadow", 0, script, c.frames, "erase" + std::to_string(c.frames));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{});
    EXPECT_EQ(TroopSpots(r.dump), c.spots);
    const json state = Placement(r.dump);
    EXPECT_EQ(state.at("erasing"), c.erasing);
    EXPECT_EQ(state.at("coins"), 60 - 10 * static_cast<int>(c.spots.size()));
  }
}

// On a touch screen troops are placed on the grid view's cells. Its button
// names the view it leads to ("3D view" while the grid view is up, "Grid view"
// in the 3D view), and a tap on the 3D view, which places nothing, says where
// troops are placed; a drag (the camera turning) does not, and the hint goes
// away by itself.
TEST_F(PlacementPlay, OnATouchScreenTheViewButtonNamesTheOtherViewAndATapOnThe3DViewSaysWhereToPlace) {
  extraArgs = {"--touch", "--size", "1280x720"};
  const std::string label = "Canvas/Buttons/GridButton/Label";
  const std::vector<json> script = {
      {{"frame", 60}, {"click", "Canvas/Buttons/GridButton"}},
      // a drag across the field: the camera turns, no hint
      {{"frame", 70}, {"touch", "began"}, {"x", 640}, {"y", 420}},
      {{"frame", 71}, {"touch", "moved"}, {"x", 700}, {"y", 420}},
      {{"frame", 72}, {"touch", "ended"}, {"x", 760}, {"y", 420}},
      // a tap on the field
      {{"frame", 90}, {"touch", "began"}, {"x", 640}, {"y", 420}},
      {{"frame", 91}, {"touch", "ended"}, {"x", 640}, {"y", 420}},
      {{"frame", 300}, {"click", "Canvas/Buttons/GridButton"}},
  };
  struct Case {
    int frames;
    const char* label;
    bool hint;
  };
  const Case cases[] = {
      {50, "3D view", false},    // the grid view is up from the start
      {80, "Grid view", false},  // in the 3D view, after the drag
      {95, "Grid view", true},   // just after the tap
      {280, "Grid view", false}, // a few seconds later
      {310, "3D view", false},   // back in the grid view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("after frame " + std::to_string(c.frames));
    const Outcome r = Play("Meadow", 0, script, c.frames, "view" + std::to_string(c.frames));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::pair<int, std::string>> texts = Texts(r.trace, label);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().second, c.label);
    const json* hint = FindObject(r.dump, "Canvas/ViewHint");
    ASSERT_NE(hint, nullptr) << "the placement scene has a hint for taps on the 3D view";
    EXPECT_EQ(hint->at("activeInHierarchy").get<bool>(), c.hint);
    if (c.hint) {
      const std::vector<std::pair<int, std::string>> said = Texts(r.trace, "Canvas/ViewHint");
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.back().second, "Tap \"Grid view\" to place troops");
    }
    EXPECT_EQ(TroopSpots(r.dump).size(), 0u) << "the tap placed nothing";
  }
}

// The end panel's menu button, after a victory and after a defeat, opens the
// first scene of the scene list.
TEST_F(PlacementPlay, TheMenuButtonsOfTheEndPanelOpenTheFirstScene) {
  const std::string first = json::parse(ReadFile(kAssets / "scenes.json")).at("scenes")[0];
  struct Case {
    std::string name;
    int troops;
    std::string button;
  };
  for (const Case& c : {Case{"victory", 6, "Canvas/EndPanel/Victory/MenuButton"},
                        Case{"defeat", 1, "Canvas/EndPanel/Defeat/MenuButton"}}) {
    SCOPED_TRACE(c.name);
    std::vector<json> script = TapsThenStart(c.troops);
    script.push_back({{"frame", 880}, {"click", c.button}});
    const Outcome r = Play("Meadow", 0, script, 890, c.name);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{});
    EXPECT_EQ(EndTriggers(r), std::vector<std::string>{c.name});
    EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{"Meadow", first}));
  }
}

// The speed dropdown during the battle: each option sets its game speed;
// "Pause" stops every unit where it stands and mutes the game (the player's
// volume stays as set), and a speed chosen after it brings the sound back and
// the units on.
TEST_F(PlacementPlay, TheSpeedDropdownSetsTheGameSpeedAndPauseStopsAndMutes) {
  struct Case {
    int option;
    double timeScale;
    bool muted;
  };
  for (const Case c : {Case{0, 0, true}, Case{1, 0.5, false}, Case{2, 1, false}, Case{3, 1.5, false},
                       Case{4, 2, false}}) {
    SCOPED_TRACE("option " + std::to_string(c.option));
    std::vector<json> script = TapsThenStart(6);
    script.push_back({{"frame", 150}, {"dropdown", "Canvas/Speed"}, {"value", c.option}});
    const Outcome r = Play("Meadow", 0, script, 160, "speed" + std::to_string(c.option));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Logs(r), std::vector<std::string>{});
    EXPECT_EQ(r.dump.at("timeScale"), c.timeScale);
    EXPECT_EQ(r.dump.at("audioMuted"), c.muted);
    EXPECT_EQ(r.dump.at("masterVolume"), 1);
  }

  std::vector<json> script = TapsThenStart(6);
  script.push_back({{"frame", 150}, {"dropdown", "Canvas/Speed"}, {"value", 0}});
  script.push_back({{"frame", 200}, {"dropdown", "Canvas/Speed"}, {"value", 2}});
  const Outcome paused = Play("Meadow", 0, script, 160, "paused");
  const Outcome later = Play("Meadow", 0, script, 195, "later");
  const Outcome resumed = Play("Meadow", 0, script, 215, "resumed");
  ASSERT_FALSE(UnitPositions(paused.dump).empty());
  EXPECT_EQ(UnitPositions(later.dump), UnitPositions(paused.dump)) << "nobody moves while paused";
  EXPECT_EQ(later.dump.at("time"), paused.dump.at("time"));
  EXPECT_NE(UnitPositions(resumed.dump), UnitPositions(paused.dump));
  EXPECT_EQ(resumed.dump.at("audioMuted"), false);
}

// Five bowmen against three raiders, sampled through the battle: arrows stick
// in the raiders (parented, still, kinematic), never in their own side, and
// none lies on or sinks into the ground: one that reaches it is gone.
TEST_F(PlacementPlay, ArrowsStickInTheEnemyAndVanishOnTheGround) {
  std::vector<json> script = {{{"frame", 55}, {"click", "Canvas/LeftPanel/Characters/4"}}};
  for (const json& line : TapsThenStart(5)) script.push_back(line);
  int stuck = 0, flying = 0;
  for (int frames = 150; frames <= 400; frames += 25) {
    SCOPED_TRACE("after frame " + std::to_string(frames));
    const Outcome r = Play("Meadow", 0, script, frames, "arrows" + std::to_string(frames));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const json& o : r.dump.at("objects")) {
      if (!FindComponent(o, "Arrow")) continue;
      const std::string path = o.at("path");
      EXPECT_EQ(o.at("name"), "Knight arrow(Clone)") << path;
      if (path == "Knight arrow(Clone)") {
        ++flying;
        EXPECT_GT(o.at("position")[1].get<double>(), 0.05) << "a loose arrow at or under the ground";
        continue;
      }
      ++stuck;
      EXPECT_EQ(path, "Raider(Clone)/Knight arrow(Clone)") << "an arrow stuck in something but a raider";
      const json* body = FindComponent(o, "Rigidbody");
      ASSERT_NE(body, nullptr) << path;
      EXPECT_TRUE(body->at("fields").at("isKinematic").get<bool>()) << path;
      EXPECT_EQ(body->at("state").at("velocity"), json::array({0.0, 0.0, 0.0})) << path;
    }
  }
  EXPECT_GT(stuck, 0) << "no arrow ever hit a raider";
  EXPECT_GT(flying, 0) << "no arrow was ever seen in flight";
}

// At the battle's first step six swordsmen share out the three raiders, two
// on each, as the level data's spread mode asks; with spread mode off (an
// assets copy) they crowd the nearest instead, which is what the check tells
// apart.
TEST_F(PlacementPlay, SpreadModeSharesTheEnemiesOutAtTheFirstStep) {
  const fs::path crowded = dir / "assets_crowded";
  fs::copy(kAssets, crowded, fs::copy_options::recursive);
  const fs::path dataFile = crowded / "resources/placement/Level data.json";
  json data = json::parse(ReadFile(dataFile));
  ASSERT_TRUE(data.at("spreadUnits").get<bool>());
  data["spreadUnits"] = false;
  std::ofstream(dataFile) << data.dump(2);

  struct Case {
    std::string name;
    fs::path assets;
    bool spread;
  };
  for (const Case& c : {Case{"spread", kAssets, true}, Case{"crowded", crowded, false}}) {
    SCOPED_TRACE(c.name);
    const Outcome r = Play("Meadow", 0, TapsThenStart(6), kWinStart + 1, c.name, c.assets);
    ASSERT_EQ(r.status, 0) << r.err;
    // The raiders share one path, so the one a troop's currentTarget names is
    // told by where its agent was sent: that raider's place at the first step.
    std::vector<const json*> enemies;
    for (const json& o : r.dump.at("objects"))
      if (o.at("tag") == "Enemy") enemies.push_back(&o);
    ASSERT_EQ(enemies.size(), 3u);
    const std::vector<const json*> troops = Troops(r.dump);
    ASSERT_EQ(troops.size(), 6u);
    std::vector<int> onEnemy(enemies.size(), 0);
    for (const json* t : troops) {
      SCOPED_TRACE(t->at("position").dump());
      const json& unit = Part(*t, "Unit");
      EXPECT_EQ(unit.at("fields").at("spread"), c.spread);
      ASSERT_EQ(unit.at("state").at("currentTarget"), "Raider(Clone)") << "no target at the first step";
      const json& to = Part(*t, "NavMeshAgent").at("state").at("destination");
      int on = -1;
      for (size_t e = 0; e < enemies.size(); ++e) {
        const json& p = enemies[e]->at("position");
        if (std::hypot(p[0].get<double>() - to[0].get<double>(), p[2].get<double>() - to[2].get<double>()) < 0.3)
          on = static_cast<int>(e);
      }
      ASSERT_GE(on, 0) << "sent to " << to << ", where no raider stands";
      ++onEnemy[static_cast<size_t>(on)];
    }
    const int most = *std::max_element(onEnemy.begin(), onEnemy.end());
    if (c.spread)
      EXPECT_LE(most, 2) << "more troops on one raider than spread mode allows";
    else
      EXPECT_GT(most, 2) << "the crowded army does not crowd: the check cannot tell spread mode apart";
  }
}

// Past the last level there is no level to play: a placement scene opened
// with the stored level beyond the list sends the player to the end screen.
TEST_F(PlacementPlay, APlacementSceneAfterTheLastLevelOpensTheEndScreen) {
  const int past = static_cast<int>(Levels().size());
  const Outcome r = Play("Meadow", past, {}, 5, "past");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ScenesLoaded(r), (std::vector<std::string>{"Meadow", "End screen"}));
  EXPECT_NE(FindObject(r.dump, "Canvas/MenuButton"), nullptr);
  EXPECT_TRUE(Troops(r.dump).empty());
}

}  // namespace
