/*
 * Checks the content check that AddLevelDataContentCheck adds to the asset database: the level
 * list with its formations, and the scenes those levels play. Each case writes a small asset
 * folder, builds a world on it, registers the check and compares the complete list from CheckAll.
 * Wording, place and number of problems are thus all fixed, and a stray extra report fails the
 * case as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placement/PlacementKit.h"
#include "placement/battle/LevelDataCheck.h"

namespace {

// The unit the levels refer to by name; it is kept valid so that it adds no problem of its own.
constexpr const char* kGrunt =
    R"({"tag": "Enemy", "components": {"Unit": {"lives": 10, "damage": 1, "attackTag": "Knight"}}})";

// One army on even coordinates, so the scene is accepted and any problem in the first test comes
// from the level data.
constexpr const char* kFieldWithArmy =
    R"({"objects": [{"name": "Ground"}, {"name": "Enemy army", "position": [-10, 0, 4], "components": {"EnemyArmy": {}}}]})";

TEST(LevelDataCheck, FormationsAndLevelCountAreCheckedWithTheirPlace) {
  struct Case {
    const char* what;
    const char* file;  // resources/Level data.json, or null for none
    std::vector<std::string> problems;
  };
  const std::string at = "assets/resources/Level data.json: ";
  // A formation needs gridSize squared entries: side 3 needs 9 and the list holds 4. Places are
  // JSON paths with indices from 0, so /levels/1 is the second level. For a side of -2 just the
  // range is reported, with no second complaint about the number of entries.
  const Case cases[] = {
      {"no asset: a game without placement scenes", nullptr, {}},
      {"a good asset",
       R"({"type": "LevelData", "levels": [{"gridSize": 2, "units": ["Grunt", null, null, "Grunt"], "scene": "Field"},
                                            {"gridSize": 1, "units": ["Grunt"], "scene": "Field"}]})",
       {}},
      {"no level", R"({"type": "LevelData", "levels": []})", {at + "/levels: placement mode needs at least one level"}},
      {"a short formation",
       R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": ["Grunt"], "scene": "Field"},
                                            {"gridSize": 3, "units": ["Grunt", null, "Grunt", null], "scene": "Field"}]})",
       {at + "/levels/1/units: a formation of 3 by 3 slots needs 9 entries; the list holds 4"}},
      {"a long formation",
       R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": ["Grunt", "Grunt"], "scene": "Field"}]})",
       {at + "/levels/0/units: a formation of 1 by 1 slots needs 1 entries; the list holds 2"}},
      {"a negative side",
       R"({"type": "LevelData", "levels": [{"gridSize": -2, "units": [], "scene": "Field"}]})",
       {at + "/levels/0/gridSize: expected an integer from 1 to 32"}},
      {"another type", R"({"type": "AudioClip"})", {at + "/type: the resource \"Level data\" must be a LevelData"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::ScratchAssets scratch("placement_level_check");
    scratch.Write("scenes.json", R"({"scenes": ["Field"]})");
    scratch.Write("scenes/Field.json", kFieldWithArmy);
    scratch.Write("templates/Grunt.json", kGrunt);
    // A null here means the file is not written at all, which is not a problem even though the
    // scene has an army.
    if (c.file) scratch.Write("resources/Level data.json", c.file);
    placement_test::PlacementWorld p(scratch);
    // The check has to be registered before CheckAll, which runs it together with the database's
    // own checks.
    AddLevelDataContentCheck(*p.db);
    EXPECT_EQ(p.db->CheckAll(), c.problems);
  }
}

TEST(LevelDataCheck, ABrokenFileIsReportedOnceByTheFileCheck) {
  lh::test::ScratchAssets scratch("placement_level_check");
  scratch.Write("scenes.json", R"({"scenes": ["Field"]})");
  scratch.Write("scenes/Field.json", R"({"objects": []})");
  // The formation itself is right, one entry for a side of 1, so the unknown scene is the single
  // fault. The content check must stay silent about a file that did not load, or the same cause
  // would be listed twice.
  scratch.Write("resources/Level data.json", R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": [null], "scene": "Nowhere"}]})");
  placement_test::PlacementWorld p(scratch);
  AddLevelDataContentCheck(*p.db);
  EXPECT_EQ(p.db->CheckAll(),
            std::vector<std::string>{"assets/resources/Level data.json: /levels/0/scene: unknown scene \"Nowhere\""});
}

}  // namespace

namespace {

// The scenes that play levels: one enemy army each, on even whole x and z,
// wherever it stands in the scene (inside a template copy too).
TEST(LevelDataCheck, EveryLevelSceneHoldsOneEnemyArmyOnEvenCoordinates) {
  struct Case {
    const char* what;
    const char* scene;  // scenes/Field.json
    std::vector<std::string> problems;
  };
  const std::string at = "assets/scenes/Field.json: ";
  // What counts is the position in the world, with the parents' added. The template copy stands at
  // (-4 + -6, 0, 2 + 2) = (-10, 0, 4) and passes, while the army at local z = 0 under a parent at
  // 0.5 fails, reported at the child's own path. With two armies the count is the one problem,
  // since both stand on even coordinates.
  const Case cases[] = {
      {"one army on even coordinates", kFieldWithArmy, {}},
      {"the army inside a template copy, moved by its parent",
       R"({"objects": [{"name": "Side", "position": [-4, 0, 2], "children": [{"name": "Army", "template": "Army"}]}]})",
       {}},
      {"no army", R"({"objects": [{"name": "Ground"}]})",
       {at + "/objects: a placement scene needs exactly one EnemyArmy; it has 0"}},
      {"two armies",
       R"({"objects": [{"name": "A", "position": [-10, 0, 0], "components": {"EnemyArmy": {}}},
                       {"name": "B", "position": [-20, 0, 0], "components": {"EnemyArmy": {}}}]})",
       {at + "/objects: a placement scene needs exactly one EnemyArmy; it has 2"}},
      {"an odd x", R"({"objects": [{"name": "Ground"}, {"name": "Army", "position": [-9, 0, 4], "components": {"EnemyArmy": {}}}]})",
       {at + "/objects/1/position: the enemy army must stand on even whole x and z, or the player's grid does not "
             "line up with its formation"}},
      {"a fractional z under a parent",
       R"({"objects": [{"name": "Side", "position": [0, 0, 0.5], "children": [
            {"name": "Ground"}, {"name": "Army", "position": [-10, 0, 0], "components": {"EnemyArmy": {}}}]}]})",
       {at + "/objects/0/children/1/position: the enemy army must stand on even whole x and z, or the player's grid "
             "does not line up with its formation"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::test::ScratchAssets scratch("placement_level_check");
    scratch.Write("scenes.json", R"({"scenes": ["Field"]})");
    scratch.Write("scenes/Field.json", c.scene);
    // The template is written for all cases, yet the case without an army still counts 0: a
    // template matters once a scene places a copy of it.
    scratch.Write("templates/Army.json", R"({"position": [-6, 0, 2], "components": {"EnemyArmy": {}}})");
    scratch.Write("templates/Grunt.json", kGrunt);
    // This level is correct and names Field, which is what makes the scene one that has to hold an
    // army.
    scratch.Write("resources/Level data.json",
                  R"({"type": "LevelData", "levels": [{"gridSize": 1, "units": ["Grunt"], "scene": "Field"}]})");
    placement_test::PlacementWorld p(scratch);
    AddLevelDataContentCheck(*p.db);
    EXPECT_EQ(p.db->CheckAll(), c.problems);
  }
}

}  // namespace
