/*
 * Checks how the "Level data" asset is loaded, shared between callers, validated and dumped. The
 * fixture tests write a small asset folder first and then build a PlacementWorld over it, so a
 * test that changes or removes a file does so before its world exists. The limits test keeps a
 * sound folder as JSON documents, breaks one value per case through a JSON pointer, and expects
 * the same text from CheckAll and from the exception the loader throws. The last test needs no
 * assets and works on a LevelData built in memory.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetError.h"
#include "engine/assets/StateDump.h"
#include "engine/fx/AudioClip.h"
#include "placement/PlacementKit.h"
#include "placement/battle/LevelData.h"
#include "placement/units/Unit.h"

namespace {

// The top-level gridSize is separate from the gridSize inside a level. A level of size 2 lists 2 x
// 2 = 4 units, and a null keeps its place in the list, so the second "Grunt" is at index 3. Some
// colours have three numbers and some four; the first test expects an alpha of 1 where the fourth
// is left out.
const char* kLevelData = R"({
  "type": "LevelData",
  "levels": [
    {"gridSize": 2, "units": ["Grunt", null, null, "Grunt"], "playerCoins": 100, "scene": "Field"},
    {"gridSize": 1, "units": ["Grunt"], "playerCoins": 250, "scene": "Field"}
  ],
  "armyToEdit": 1,
  "customEnemyImages": ["grunt icon"],
  "customImages": true,
  "spawnDelay": 0.25,
  "grid": true,
  "buttonHighlight": [1, 0.8, 0],
  "tileColor": [0, 1, 0, 0.5],
  "invalidPosition": [1, 0, 0, 0.5],
  "removeColor": [1, 0.2, 0.2, 0.6],
  "eraseButtonColor": [0.9, 0.1, 0.1],
  "selectedPanelColor": [0.2, 0.3, 0.9],
  "borderColor": [1, 1, 1, 0.7],
  "demoCharacterAlpha": 0.6,
  "buttonEffectTime": 0.5,
  "checkRange": 1.5,
  "rotationStep": 45,
  "placeRange": 60,
  "gridSize": 3,
  "snappingKey": "left shift",
  "spreadUnits": true
})";

// Gives each test a folder that CheckAll accepts: the scenes the levels name, the "Grunt" template
// and the asset itself. A test that then breaks one thing gets a report about that thing alone.
class LevelDataTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the body can still overwrite or delete one of these files, as
  // long as it does so before it constructs its PlacementWorld.
  void SetUp() override {
    scratch.Write("scenes.json", R"({"scenes": ["Menu", "Field"]})");
    scratch.Write("scenes/Menu.json", R"({"objects": []})");
    scratch.Write("scenes/Field.json", R"({"objects": []})");
    scratch.Write("templates/Grunt.json", placement_test::kGruntTemplate);
    scratch.Write("resources/March.json", R"({"type": "AudioClip"})");
    scratch.Write("resources/Level data.json", kLevelData);
  }

  // A fixture member, so the folder outlives the PlacementWorld, which is a local of the test body
  // and is built from it.
  lh::test::ScratchAssets scratch{"placement_level_data"};
};

TEST_F(LevelDataTest, EveryFieldLoadsFromTheAsset) {
  placement_test::PlacementWorld p(scratch);
  // Comes first and is fatal: if the content itself had a problem, the field comparisons below
  // would fail for a reason they do not show.
  ASSERT_EQ(p.db->CheckAll(), std::vector<std::string>{});
  const LevelData* data = LevelData::Load(p.w.world);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Name(), "Level data");

  // Fatal because levels[0] and levels[1] are indexed below without a further bounds check.
  ASSERT_EQ(data->LevelCount(), 2);
  const EnemyArmyLevel& first = data->levels[0];
  EXPECT_EQ(first.gridSize, 2);
  ASSERT_EQ(first.units.size(), 4u);
  // Slots are compared by address: a filled slot refers to the root object of the loaded template,
  // not to a copy of it, and both filled slots refer to the same one.
  const lh::GameObject* grunt = &p.db->LoadTemplate("Grunt").Root();
  EXPECT_EQ(first.UnitAt(0), grunt);
  EXPECT_EQ(first.UnitAt(1), nullptr) << "a null entry is an empty slot";
  EXPECT_EQ(first.UnitAt(3), grunt);
  EXPECT_EQ(first.UnitAt(4), nullptr) << "past the list counts as empty";
  EXPECT_EQ(first.UnitAt(-1), nullptr);
  EXPECT_EQ(first.playerCoins, 100);
  EXPECT_EQ(first.scene, "Field");
  EXPECT_EQ(data->levels[1].playerCoins, 250);

  EXPECT_EQ(data->armyToEdit, 1);
  EXPECT_EQ(data->customEnemyImages, std::vector<std::string>{"grunt icon"});
  EXPECT_TRUE(data->customImages);
  EXPECT_EQ(data->spawnDelay, 0.25f);
  EXPECT_TRUE(data->grid);
  // The asset gives three numbers here, [1, 0.8, 0], and the missing alpha is expected to become
  // 1.
  EXPECT_EQ(data->buttonHighlight, Color(1, 0.8f, 0, 1));
  EXPECT_EQ(data->tileColor, Color(0, 1, 0, 0.5f));
  EXPECT_EQ(data->invalidPosition, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(data->removeColor, Color(1, 0.2f, 0.2f, 0.6f));
  EXPECT_EQ(data->eraseButtonColor, Color(0.9f, 0.1f, 0.1f, 1));
  EXPECT_EQ(data->selectedPanelColor, Color(0.2f, 0.3f, 0.9f, 1));
  EXPECT_EQ(data->borderColor, Color(1, 1, 1, 0.7f));
  // The comparison is exact, so the expected value needs its f suffix: 0.6 as a double is a
  // different number from 0.6f.
  EXPECT_EQ(data->demoCharacterAlpha, 0.6f);
  EXPECT_EQ(data->buttonEffectTime, 0.5f);
  EXPECT_EQ(data->checkRange, 1.5f);
  EXPECT_EQ(data->rotationStep, 45);
  EXPECT_EQ(data->placeRange, 60);
  EXPECT_EQ(data->gridSize, 3);
  EXPECT_EQ(data->snappingKey, "left shift");
  EXPECT_TRUE(data->spreadUnits);
}

TEST_F(LevelDataTest, EveryLoaderGetsTheSameInstance) {
  placement_test::PlacementWorld p(scratch);
  LevelData* data = LevelData::Load(p.w.world);
  ASSERT_NE(data, nullptr);
  // Identity matters here, not equal content: the write to grid below can reach other callers only
  // if they all hold this one object.
  EXPECT_EQ(LevelData::Load(p.w.world), data);
  EXPECT_EQ(p.db->LoadResource<LevelData>("Level data"), data);
  data->grid = false;  // the touch set-up changes the shared copy in memory only
  EXPECT_FALSE(LevelData::Load(p.w.world)->grid);
  // Entering a scene must neither drop the asset nor read it again; either would give a new
  // pointer or bring back the grid value from the file.
  p.db->LoadSceneNow(p.w.world, "Field");
  EXPECT_EQ(LevelData::Load(p.w.world), data) << "the instance outlives scene loads";
}

TEST_F(LevelDataTest, AResourceOfAnotherTypeCountsAsNotFound) {
  // Replaces the sound asset with a valid resource of another type under the same name. The last
  // expectation loads it as an AudioClip, which shows that the null comes from the type and not
  // from an unreadable file.
  scratch.Write("resources/Level data.json", R"({"type": "AudioClip"})");
  placement_test::PlacementWorld p(scratch);
  EXPECT_EQ(LevelData::Load(p.w.world), nullptr);
  EXPECT_NE(p.db->LoadResource<lh::AudioClip>("Level data"), nullptr);
}

TEST_F(LevelDataTest, AMissingAssetIsNotFound) {
  // An absent file gives null from Load, unlike a file with broken content, which makes it throw
  // in the next test.
  std::filesystem::remove(scratch.Dir() / "resources/Level data.json");
  placement_test::PlacementWorld p(scratch);
  EXPECT_EQ(LevelData::Load(p.w.world), nullptr);
}

// A message is made of the file, a JSON pointer to the place and the cause. A wrong value is
// located at itself, as in /levels/0/units/0, while a missing field is located at the object that
// lacks it: /levels/0 for "scene", and no pointer at all for "levels", which belongs to the root.
TEST_F(LevelDataTest, BrokenLevelsAreRejectedNamingTheFileAndPlace) {
  struct Case {
    const char* what;
    const char* file;
    const char* message;
  };
  // Each document has exactly one mistake, because the whole list from CheckAll is compared with a
  // single message. A second mistake in a case would add a line and fail it.
  const Case cases[] = {
      {"a scene that is not in the list", R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": ["Grunt"], "scene": "Feild"}]})",
       "assets/resources/Level data.json: /levels/0/scene: unknown scene \"Feild\""},
      {"a level without its scene", R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": ["Grunt"]}]})",
       "assets/resources/Level data.json: /levels/0: missing required field \"scene\""},
      {"no levels at all", R"({"type": "LevelData", "spawnDelay": 1})",
       "assets/resources/Level data.json: missing required field \"levels\""},
      {"an unknown template in a slot",
       R"({"type": "LevelData", "levels": [{"scene": "Field", "gridSize": 1, "units": ["Gruntt"]}]})",
       "assets/resources/Level data.json: /levels/0/units/0: unknown template \"Gruntt\""},
      {"a coin budget that is not whole",
       R"({"type": "LevelData", "levels": [{"scene": "Field", "gridSize": 1, "units": ["Grunt"], "playerCoins": 10.5}]})",
       "assets/resources/Level data.json: /levels/0/playerCoins: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.Write("resources/Level data.json", c.file);
    // Built anew for each case, after the file is written, so that nothing loaded for the previous
    // case can answer for this one.
    placement_test::PlacementWorld p(scratch);
    // The check returns problems as text and goes on, while Load reports the same content by
    // throwing.
    EXPECT_EQ(p.db->CheckAll(), std::vector<std::string>{c.message});
    EXPECT_THROW(LevelData::Load(p.w.world), lh::AssetError);
  }
}

TEST_F(LevelDataTest, TheDumpShowsEveryFieldInDeclaredOrder) {
  placement_test::PlacementWorld p(scratch);
  LevelData* data = LevelData::Load(p.w.world);
  ASSERT_NE(data, nullptr);
  // The dump fills two objects; the expectations below read only the first.
  nlohmann::json fields = nlohmann::json::object(), state = nlohmann::json::object();
  lh::FieldsToJson(lh::TypeOf<LevelData>(), static_cast<lh::Resource*>(data), fields, state);
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields.items()) keys.push_back(key);
  // nlohmann's object sorts its keys: compare against the reflection's order instead.
  std::vector<std::string> declared;
  for (const lh::FieldInfo& f : lh::TypeOf<LevelData>().fields) declared.emplace_back(f.name);
  EXPECT_EQ(declared, (std::vector<std::string>{"levels",          "armyToEdit",         "customEnemyImages",
                                                "customImages",    "spawnDelay",         "grid",
                                                "buttonHighlight", "tileColor",          "invalidPosition",
                                                "removeColor",     "eraseButtonColor",   "selectedPanelColor",
                                                "borderColor",     "demoCharacterAlpha", "buttonEffectTime",
                                                "checkRange",      "rotationStep",       "placeRange",
                                                "gridSize",        "snappingKey",        "spreadUnits"}));
  // Compares just the number of keys, since the order was already checked on the reflected list:
  // 21 declared fields must give 21 dumped ones.
  EXPECT_EQ(keys.size(), declared.size());
  // Units are written in the form the asset uses, template names with null for an empty slot. In
  // this initializer nlohmann turns a list of string-first pairs into an object, while the four
  // entries of "units" become an array.
  EXPECT_EQ(
      fields["levels"][0],
      (nlohmann::json{
          {"gridSize", 2}, {"units", {"Grunt", nullptr, nullptr, "Grunt"}}, {"playerCoins", 100}, {"scene", "Field"}}));
  EXPECT_EQ(fields["snappingKey"], "left shift");
  // 0.25 is exact in binary, so the float field and the double literal compare equal; a value such
  // as 0.1 would not.
  EXPECT_EQ(fields["spawnDelay"], 0.25);

  std::vector<std::string> troopFields, levelFields;
  for (const lh::FieldInfo& f : lh::TypeOf<Troop>().fields) troopFields.emplace_back(f.name);
  for (const lh::FieldInfo& f : lh::TypeOf<EnemyArmyLevel>().fields) levelFields.emplace_back(f.name);
  EXPECT_EQ(troopFields, (std::vector<std::string>{"deployableTroops", "troopCosts", "buttonImage", "button"}));
  EXPECT_EQ(levelFields, (std::vector<std::string>{"gridSize", "units", "playerCoins", "scene"}));
}

// Content that would hang the level start, overflow the coin or grid sums,
// or hand the player a level won at the Start click: each case breaks one
// value of a sound folder, and the load and the check refuse it alike, with
// the same located line.
TEST(LevelDataLimits, ContentThatWouldHangOverflowOrPlayItselfIsRefusedByTheLoadAndTheCheck) {
  using nlohmann::json;
  // Names the load that must run into the broken value. A fault in the Raider template is met
  // through LevelData, whose units refer to it; the Swordsman is loaded as a template, and troop
  // costs are met by loading the scene that holds them.
  enum class Load { LevelData, Troop, Scene };
  struct Case {
    const char* what;
    std::string file;
    // JSON pointer to the value to replace, resolved inside the document of the file above.
    std::string pointer;
    // A null for the level data file means that the field is taken out, not that null is stored in
    // it.
    json value;
    Load load;
    std::string message;   // after "assets/<file>: "
    // Needed when a value is valid in its own file and wrong only in combination. A Raider that
    // attacks "Enemy" is a legal unit, and the conflict shows where a level fields it, so the
    // message names the level data.
    std::string reported = {};  // the file the message names, when not the broken one
  };
  const std::string data = "resources/Level data.json";
  const std::string raider = "templates/Raider.json";
  const std::string swordsman = "templates/Swordsman.json";
  const std::string field = "scenes/Field.json";
  // Serves both as the place to break and as the beginning of the expected message, so the two
  // cannot drift apart.
  const std::string costs = "/objects/0/components/CharacterPlacement/troops/0/troopCosts";
  // The top-level gridSize counts cells per half, so 200 stands for a field of 400 by 400. A
  // level's gridSize is the side of its formation: 2 needs 2 x 2 = 4 entries, and 2147483647
  // squared is far beyond an int. Coins at the largest int would overflow as soon as a cost is
  // added back. The LL suffix makes 2147483648, which does not fit an int, a 64-bit literal before
  // it is negated.
  const Case cases[] = {
      {"a field of 400 by 400 cells", data, "/gridSize", 200, Load::LevelData,
       "/gridSize: expected an integer from 2 to 64"},
      {"a field of no cell", data, "/gridSize", 0, Load::LevelData, "/gridSize: expected an integer from 2 to 64"},
      {"a field of one cell per half", data, "/gridSize", 1, Load::LevelData,
       "/gridSize: expected an integer from 2 to 64"},
      {"a formation whose slots overflow an int", data, "/levels/0/gridSize", 2147483647, Load::LevelData,
       "/levels/0/gridSize: expected an integer from 1 to 32"},
      {"a formation of 100 by 100 that is still spawning long after Start", data, "/levels/0/gridSize", 100,
       Load::LevelData, "/levels/0/gridSize: expected an integer from 1 to 32"},
      {"a formation of no slot", data, "/levels/0/gridSize", 0, Load::LevelData,
       "/levels/0/gridSize: expected an integer from 1 to 32"},
      {"a formation that leaves its side out", data, "/levels/0/gridSize", nullptr, Load::LevelData,
       "/levels/0: missing required field \"gridSize\""},
      {"a short formation", data, "/levels/0/units", json::array({"Raider", "Raider"}), Load::LevelData,
       "/levels/0/units: a formation of 2 by 2 slots needs 4 entries; the list holds 2"},
      {"a formation of empty slots", data, "/levels/0/units", json::array({nullptr, nullptr, nullptr, nullptr}),
       Load::LevelData, "/levels/0/units: the formation holds no enemy; the level would be won at the Start click"},
      {"an army of the player's troops", data, "/levels/0/units/1", "Swordsman", Load::LevelData,
       "/levels/0/units/1: \"Swordsman\" is tagged \"Knight\", not \"Enemy\": the army fields enemies, never the "
       "player's troops"},
      {"an army of a prop", data, "/levels/0/units/2", "Rock", Load::LevelData,
       "/levels/0/units/2: template \"Rock\" has no Unit on its root"},
      {"negative coins", data, "/levels/0/playerCoins", -1, Load::LevelData,
       "/levels/0/playerCoins: expected an integer from 0 to 1000000"},
      {"coins that overflow when a cost is refunded", data, "/levels/0/playerCoins", 2147483647, Load::LevelData,
       "/levels/0/playerCoins: expected an integer from 0 to 1000000"},
      {"no place range", data, "/placeRange", 0, Load::LevelData, "/placeRange: expected an integer from 1 to 100000"},
      {"a negative place range", data, "/placeRange", -30, Load::LevelData,
       "/placeRange: expected an integer from 1 to 100000"},
      {"no occupied spot", data, "/checkRange", 0, Load::LevelData, "/checkRange: expected a number greater than 0"},
      {"an hour between two enemies", data, "/spawnDelay", 3600, Load::LevelData,
       "/spawnDelay: expected a number from 0 to 1"},
      {"an enemy of no lives", raider, "/components/Unit/lives", 0, Load::LevelData,
       "/components/Unit/lives: expected a number from 1 to 1000000"},
      {"an enemy that heals what it hits", raider, "/components/Unit/damage", -20, Load::LevelData,
       "/components/Unit/damage: expected a number greater than 0"},
      {"an enemy that attacks a misspelt side", raider, "/components/Unit/attackTag", "Knigth", Load::LevelData,
       "/components/Unit/attackTag: a unit attacks \"Enemy\" or \"Knight\"; \"Knigth\" matches nobody"},
      {"an enemy that attacks its own side", raider, "/components/Unit/attackTag", "Enemy", Load::LevelData,
       "/levels/0/units/0: the enemy \"Raider\" attacks \"Enemy\", not the player's troops \"Knight\"", data},
      {"a troop of no lives", swordsman, "/components/Unit/lives", 0, Load::Troop,
       "/components/Unit/lives: expected a number from 1 to 1000000"},
      {"a troop that does no damage", swordsman, "/components/Unit/damage", 0, Load::Troop,
       "/components/Unit/damage: expected a number greater than 0"},
      {"a troop that attacks nobody", swordsman, "/components/Unit/attackTag", "", Load::Troop,
       "/components/Unit/attackTag: a unit attacks \"Enemy\" or \"Knight\"; \"\" matches nobody"},
      {"a troop that pays the player for placing it", field, costs, -10, Load::Scene,
       costs + ": expected an integer from 1 to 100000"},
      {"a troop cost that overflows the coins", field, costs, -2147483648LL, Load::Scene,
       costs + ": expected an integer from 1 to 100000"},
      {"a free troop", field, costs, 0, Load::Scene, costs + ": expected an integer from 1 to 100000"},
  };
  // Maps each file path to its document, so a case finds the one to break by name. The army is
  // three Raiders and an empty slot. The Swordsman is reached through the scene's troop list, and
  // the Rock, which has no Unit, is there for the case that puts it into an army.
  const json sound = {
      {data, json::parse(R"({"type": "LevelData", "gridSize": 4, "placeRange": 30, "checkRange": 1.2,
                             "spawnDelay": 0.08, "levels": [{"gridSize": 2, "units": ["Raider", "Raider", "Raider", null],
                                                            "playerCoins": 60, "scene": "Field"}]})")},
      {raider, json::parse(
                   R"({"tag": "Enemy", "components": {"Unit": {"lives": 100, "damage": 20, "attackTag": "Knight"}}})")},
      {swordsman, json::parse(
                      R"({"tag": "Knight", "components": {"Unit": {"lives": 100, "damage": 20, "attackTag": "Enemy"}}})")},
      {"templates/Rock.json", json::parse(R"({"components": {"BoxCollider": {}}})")},
      {field, json::parse(R"({"objects": [{"name": "Placement", "components": {"CharacterPlacement": {
                               "troops": [{"deployableTroops": "Swordsman", "troopCosts": 10}]}}}]})")},
  };
  auto write = [&](lh::test::ScratchAssets& scratch, const json& files) {
    scratch.Write("scenes.json", R"({"scenes": ["Field"]})");
    for (const auto& [file, doc] : files.items()) scratch.Write(file, doc.dump());
  };
  {
    // The control run: without a clean result here no later message could be blamed on the one
    // broken value. The block ends the world and the folder before the loop opens a folder of the
    // same name.
    lh::test::ScratchAssets scratch("placement_level_limits");
    write(scratch, sound);
    placement_test::PlacementWorld p(scratch);
    ASSERT_EQ(p.db->CheckAll(), std::vector<std::string>{}) << "the sound folder";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy per case, so that breakages do not add up. The reference taken next points into this
    // copy, which is what gets written.
    json files = sound;
    json& doc = files[c.file];
    const json::json_pointer at(c.pointer);
    // Erasing differs from assigning null, which would leave the key present. For
    // /levels/0/gridSize the parent is /levels/0 and the key is gridSize. The formation of empty
    // slots is an array holding nulls, not a null itself, so it takes the other branch.
    if (c.value.is_null() && c.file == data)
      doc[at.parent_pointer()].erase(at.back());  // left out
    else
      doc[at] = c.value;
    lh::test::ScratchAssets scratch("placement_level_limits");
    write(scratch, files);
    const std::string line = "assets/" + (c.reported.empty() ? c.file : c.reported) + ": " + c.message;
    {
      placement_test::PlacementWorld p(scratch);
      const std::vector<std::string> problems = p.db->CheckAll();
      // The placeholder avoids calling front() on an empty list when the content passed. The loop
      // below cuts the expected line at ": /", which leaves the file part, because each message
      // starts with a pointer; further problems are tolerated only if they name that same file.
      EXPECT_EQ(problems.empty() ? "(passed)" : problems.front(), line);
      // Nothing else: no second message from a default left by the refused value.
      for (const std::string& problem : problems) EXPECT_TRUE(problem.starts_with(line.substr(0, line.find(": /"))));
    }
    // A second world, so the load cannot lean on anything the check has already read.
    placement_test::PlacementWorld p(scratch);
    try {
      if (c.load == Load::LevelData) LevelData::Load(p.w.world);
      if (c.load == Load::Troop) p.db->LoadTemplate("Swordsman");
      if (c.load == Load::Scene) p.db->LoadSceneNow(p.w.world, "Field");
      // Reached only when the chosen load did not throw. It records a failure without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const lh::AssetError& e) {
      EXPECT_EQ(std::string(e.what()), line);
    }
  }
}

// With three levels the valid indexes are 0 to 2. Index 3, equal to the count, must give null like
// a negative one, and a valid index gives the stored element itself, shown by the 7 coins.
TEST(LevelData, LevelAtNamesOnlyExistingLevels) {
  LevelData data;
  data.levels.resize(3);
  data.levels[2].playerCoins = 7;
  EXPECT_EQ(data.LevelAt(-1), nullptr);
  EXPECT_EQ(data.LevelAt(3), nullptr) << "the state after the last level was won";
  ASSERT_NE(data.LevelAt(2), nullptr);
  EXPECT_EQ(data.LevelAt(2)->playerCoins, 7);
}

}  // namespace
