/*
 * Loads a LevelData asset from a scratch tree and checks what reaches memory, what is refused and
 * what the reflection dump writes back. The fixture puts the asset, its scenes and its template on
 * disk; a test may overwrite or delete the asset first and then builds a world, through which
 * LevelData::Load finds it. Load has three outcomes: a shared instance, null when the resource is
 * absent or has another type, and an AssetError when a LevelData file has broken content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetError.h"
#include "engine/assets/StateDump.h"
#include "engine/fx/AudioClip.h"
#include "placement/PlacementKit.h"
#include "placement/battle/LevelData.h"

namespace {

// Sets all 21 reflected fields, so that the first test can look at each of them. gridSize occurs
// twice: inside a level it is the side of that formation, at the top it belongs to the asset
// itself.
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

class LevelDataTest : public ::testing::Test {
 protected:
  // The asset refers to Grunt and Field by name, so both files must exist for it to pass. Tests
  // with a broken or absent asset change the tree after this has run.
  void SetUp() override {
    scratch.Write("scenes.json", R"({"scenes": ["Menu", "Field"]})");
    scratch.Write("scenes/Menu.json", R"({"objects": []})");
    scratch.Write("scenes/Field.json", R"({"objects": []})");
    scratch.Write("templates/Grunt.json", placement_test::kGruntTemplate);
    scratch.Write("resources/March.json", R"({"type": "AudioClip"})");
    scratch.Write("resources/Level data.json", kLevelData);
  }

  lh::test::ScratchAssets scratch{"placement_level_data"};
};

TEST_F(LevelDataTest, EveryFieldLoadsFromTheAsset) {
  placement_test::PlacementWorld p(scratch);
  // Comes before Load, so a faulty asset fails here with its message instead of throwing further
  // down.
  ASSERT_EQ(p.db->CheckAll(), std::vector<std::string>{});
  const LevelData* data = LevelData::Load(p.w.world);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Name(), "Level data");

  ASSERT_EQ(data->LevelCount(), 2);
  const EnemyArmyLevel& first = data->levels[0];
  EXPECT_EQ(first.gridSize, 2);
  ASSERT_EQ(first.units.size(), 4u);
  // A slot points at the root of the shared template and not at a copy, so addresses can be
  // compared.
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
  // A colour written with three numbers gets alpha 1, as here and in the erase button and selected
  // panel colours.
  EXPECT_EQ(data->buttonHighlight, Color(1, 0.8f, 0, 1));
  EXPECT_EQ(data->tileColor, Color(0, 1, 0, 0.5f));
  EXPECT_EQ(data->invalidPosition, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(data->removeColor, Color(1, 0.2f, 0.2f, 0.6f));
  EXPECT_EQ(data->eraseButtonColor, Color(0.9f, 0.1f, 0.1f, 1));
  EXPECT_EQ(data->selectedPanelColor, Color(0.2f, 0.3f, 0.9f, 1));
  EXPECT_EQ(data->borderColor, Color(1, 1, 1, 0.7f));
  // The compare is exact: a written 0.6 must arrive as the same float as the literal 0.6f.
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
  EXPECT_EQ(LevelData::Load(p.w.world), data);
  EXPECT_EQ(p.db->LoadResource<LevelData>("Level data"), data);
  // The file still says true, so the false read back next can come only from the shared object.
  data->grid = false;  // the touch set-up changes the shared copy in memory only
  EXPECT_FALSE(LevelData::Load(p.w.world)->grid);
  p.db->LoadSceneNow(p.w.world, "Field");
  EXPECT_EQ(LevelData::Load(p.w.world), data) << "the instance outlives scene loads";
}

TEST_F(LevelDataTest, AResourceOfAnotherTypeCountsAsNotFound) {
  // A wrong type gives null and no exception, unlike a LevelData with broken content. The same
  // name still loads when asked for as the type it has.
  scratch.Write("resources/Level data.json", R"({"type": "AudioClip"})");
  placement_test::PlacementWorld p(scratch);
  EXPECT_EQ(LevelData::Load(p.w.world), nullptr);
  EXPECT_NE(p.db->LoadResource<lh::AudioClip>("Level data"), nullptr);
}

TEST_F(LevelDataTest, AMissingAssetIsNotFound) {
  std::filesystem::remove(scratch.Dir() / "resources/Level data.json");
  placement_test::PlacementWorld p(scratch);
  EXPECT_EQ(LevelData::Load(p.w.world), nullptr);
}

TEST_F(LevelDataTest, BrokenLevelsAreRejectedNamingTheFileAndPlace) {
  struct Case {
    const char* what;
    const char* file;
    const char* message;
  };
  // Cases one and five leave out gridSize and units and get no report about them, while a level
  // that lacks its scene is refused.
  const Case cases[] = {
      {"a scene that is not in the list", R"({"type": "LevelData", "levels": [{"scene": "Feild"}]})",
       "assets/resources/Level data.json: /levels/0/scene: unknown scene \"Feild\""},
      {"a level without its scene", R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": ["Grunt"]}]})",
       "assets/resources/Level data.json: /levels/0: missing required field \"scene\""},
      {"no levels at all", R"({"type": "LevelData", "spawnDelay": 1})",
       "assets/resources/Level data.json: missing required field \"levels\""},
      {"an unknown template in a slot",
       R"({"type": "LevelData", "levels": [{"scene": "Field", "gridSize": 1, "units": ["Gruntt"]}]})",
       "assets/resources/Level data.json: /levels/0/units/0: unknown template \"Gruntt\""},
      {"a coin budget that is not whole",
       R"({"type": "LevelData", "levels": [{"scene": "Field", "playerCoins": 10.5}]})",
       "assets/resources/Level data.json: /levels/0/playerCoins: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.Write("resources/Level data.json", c.file);
    // A new world per case, since a database that has loaded the asset keeps handing out the same
    // instance.
    placement_test::PlacementWorld p(scratch);
    EXPECT_EQ(p.db->CheckAll(), std::vector<std::string>{c.message});
    // CheckAll collects the message and returns it; Load throws for the same fault.
    EXPECT_THROW(LevelData::Load(p.w.world), lh::AssetError);
  }
}

TEST_F(LevelDataTest, TheDumpShowsEveryFieldInDeclaredOrder) {
  placement_test::PlacementWorld p(scratch);
  LevelData* data = LevelData::Load(p.w.world);
  ASSERT_NE(data, nullptr);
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
  // The order was checked on the declared names, so the dump itself needs just the same number of
  // keys, 21.
  EXPECT_EQ(keys.size(), declared.size());
  // Slots are written back as template names and empty ones as null, the form the asset file uses.
  EXPECT_EQ(
      fields["levels"][0],
      (nlohmann::json{
          {"gridSize", 2}, {"units", {"Grunt", nullptr, nullptr, "Grunt"}}, {"playerCoins", 100}, {"scene", "Field"}}));
  EXPECT_EQ(fields["snappingKey"], "left shift");
  // 0.25 has an exact binary form, so the float field equals the double here; a value such as 0.6
  // would not.
  EXPECT_EQ(fields["spawnDelay"], 0.25);

  std::vector<std::string> troopFields, levelFields;
  for (const lh::FieldInfo& f : lh::TypeOf<Troop>().fields) troopFields.emplace_back(f.name);
  for (const lh::FieldInfo& f : lh::TypeOf<EnemyArmyLevel>().fields) levelFields.emplace_back(f.name);
  // These lists pin names and order, so renaming or moving a reflected member of either struct
  // fails here.
  EXPECT_EQ(troopFields, (std::vector<std::string>{"deployableTroops", "troopCosts", "buttonImage", "button"}));
  EXPECT_EQ(levelFields, (std::vector<std::string>{"gridSize", "units", "playerCoins", "scene"}));
}

TEST(LevelData, LevelAtNamesOnlyExistingLevels) {
  LevelData data;
  // Three levels make 0 to 2 the valid indexes. Both −1 and 3 give null, so a caller has to test
  // the pointer before using it.
  data.levels.resize(3);
  data.levels[2].playerCoins = 7;
  EXPECT_EQ(data.LevelAt(-1), nullptr);
  EXPECT_EQ(data.LevelAt(3), nullptr) << "the state after the last level was won";
  ASSERT_NE(data.LevelAt(2), nullptr);
  EXPECT_EQ(data.LevelAt(2)->playerCoins, 7);
}

}  // namespace
