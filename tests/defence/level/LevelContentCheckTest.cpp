/*
 * Writes small asset folders to disk, loads them with the game's types and compares the problems
 * reported for them with exact lists of messages. The levels under test break limits that would
 * otherwise show only in play: more enemies or soldiers than the pools hold, or a battle that
 * cannot end in victory. Each message starts with the file and usually a path inside it, so the
 * tests also pin down which place is named when templates are nested or overridden. Some tests
 * call the level check directly on a database, while others register it and run it as part of the
 * whole asset check. The last test applies it to the game's own assets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "defence/deployment/DeploymentTypes.h"
#include "defence/hud/HudTypes.h"
#include "defence/level/Level.h"
#include "defence/level/LevelContentCheck.h"
#include "defence/level/LevelTypes.h"
#include "defence/units/UnitTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/FxTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/PlatformTypes.h"
#include "engine/render/CameraTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "menus/MenuTypes.h"
#include "menus/SettingsTypes.h"
#include "placement/PlacementTypes.h"
#include "support/ScratchAssets.h"

namespace {

namespace fs = std::filesystem;
using Game::Scripts::CheckLevelContent;

// Loading needs the type of each component a template names, so the registry covers menus, HUD and
// placement as well as levels. A module that adds components to shipped templates has to be
// registered here too, or the test over the game's own assets fails to load them.
lh::TypeRegistry GameRegistry() {
  lh::TypeRegistry r;
  lh::RegisterAnimTypes(r);
  lh::RegisterFxTypes(r);
  lh::RegisterRenderTypes(r);
  lh::RegisterCameraTypes(r);
  lh::RegisterPlatformTypes(r);
  lh::RegisterUiTypes(r);
  lh::RegisterPhysicsTypes(r);
  lh::RegisterNavTypes(r);
  RegisterUnitTypes(r);
  RegisterLevelTypes(r);
  RegisterDeploymentTypes(r);
  RegisterHudTypes(r);
  RegisterPlacementTypes(r);  // the asset folder holds placement templates too
  RegisterSettingsTypes(r);   // the settings panel template sits beside the levels
  RegisterMenuTypes(r);       // and so does the pause panel
  return r;
}

// A small defence assets folder: an enemy, waves of 30, 4 and ten thousand
// million enemies, a gate template that spawns 60 (not a level itself, so
// never reported on its own) and a camp template with a child of its own.
class LevelFolder : public lh::test::ScratchAssets {
 public:
  // References go by bare file name: a level can say Enemy or BigGate without the folder the
  // template lies in.
  LevelFolder() : ScratchAssets("lh_levels") {
    // The whole-asset check goes over this folder too, so it needs a valid scene list and scene;
    // tests of scene content overwrite Main.
    Write("scenes.json", R"({"scenes": ["Main"]})");
    Write("scenes/Main.json", R"({"objects": []})");
    // 6 x 5 = 30 enemies, so two of these make 60 and overfill a pool of 50.
    Write("resources/Big.json", R"({"type": "Wave", "enemiesInRow": 6, "enemiesInColumn": 5})");
    Write("resources/Small.json", R"({"type": "Wave", "enemiesInRow": 2, "enemiesInColumn": 2})");
    // The largest wave a file may hold.
    Write("resources/Huge.json", R"({"type": "Wave", "enemiesInRow": 100, "enemiesInColumn": 100})");
    // The unit's death effect refers to the child called Puff, so the two names must stay the
    // same.
    Write("templates/units/Enemy.json", R"({"components": {"OptimizedUnit": {"deathEffect": "Puff"}},
      "children": [{"name": "Puff", "components": {"ParticleEffect": {}}}]})");
    Write("templates/props/BigGate.json",
          R"({"components": {"EnemySpawner": {"enemyPrefab": "Enemy", "waves": ["Big", "Big"]}}})");
    // Tent comes first among the children of any copy of Camp. A child that a level adds is
    // therefore second in the built object but still index 0 in the level's own file, and the
    // message must use the file's index.
    Write("templates/props/Camp.json", R"({"children": [{"name": "Tent"}]})");
  }
};

// Takes the waves as the text of a JSON array and returns the whole components object, so a case
// can place it right after the "components" key.
std::string Spawner(const std::string& waves) {
  return R"({"EnemySpawner": {"enemyPrefab": "Enemy", "waves": )" + waves + "}}";
}

// One level file and the exact messages it must give, in order; an empty list means the level
// passes.
struct Case {
  const char* what;
  std::string level;  // templates/levels/L.json
  std::vector<std::string> problems;
};

TEST(LevelContentCheck, RejectsLevelsThePoolsCannotServe) {
  const std::string file = "assets/templates/levels/L.json: ";
  const std::string sixty = "the waves hold 60 enemies; the pool holds 50";
  // The limit is inclusive: one Big and five Small make 30 + 5 x 4 = 50 and pass. Each spawner is
  // summed by itself, since each has its own pool: in the second case the first spawner's 30 is
  // fine and only the 60 at child 1 is reported. An override replaces the nested template's wave
  // list and does not add to it, giving 30 + 30 + 4 = 64, not 124. Where waves come from a nested
  // template, the path stops at the object that brings it, because the level's file has no waves
  // entry to point to.
  const Case cases[] = {
      {"exactly the pools' sizes pass",
       R"({"components": {"Level": {"maxAvailableSoldiers": 50}}, "children": [{"components": )" +
           Spawner(R"(["Big", "Small", "Small", "Small", "Small", "Small"])") + "}]}",
       {}},
      {"a spawner whose waves hold more than its pool",
       R"({"components": {"Level": {"maxAvailableSoldiers": 5}}, "children": [{"components": )" +
           Spawner(R"(["Big"])") + R"(}, {"name": "Second", "components": )" + Spawner(R"(["Big", "Big"])") + "}]}",
       {file + "/children/1/components/EnemySpawner/waves: " + sixty}},
      {"an allowance beyond the soldier and marker pools",
       R"({"components": {"Level": {"maxAvailableSoldiers": 51}}, "children": [{"components": )" +
           Spawner(R"(["Small"])") + "}]}",
       {file + "/components/Level/maxAvailableSoldiers: the level allows 51 soldiers; the soldier and marker pools "
               "hold 50 each"}},
      {"a negative allowance, which never starts the battle",
       R"({"components": {"Level": {"maxAvailableSoldiers": -1}}, "children": [{"components": )" +
           Spawner(R"(["Small"])") + "}]}",
       {file + "/components/Level/maxAvailableSoldiers: the level allows -1 soldiers; it must be 0 or more"}},
      {"a spawner on the level's root, listed after the allowance",
       R"({"components": {"Level": {"maxAvailableSoldiers": 80}, "EnemySpawner": {"enemyPrefab": "Enemy",
           "waves": ["Big", "Big"]}}})",
       {file + "/components/Level/maxAvailableSoldiers: the level allows 80 soldiers; the soldier and marker pools "
               "hold 50 each",
        file + "/components/EnemySpawner/waves: " + sixty}},
      {"a spawner brought in by a nested template is named at the object that brings it",
       R"({"components": {"Level": {}}, "children": [{"name": "Side", "children": [{"template": "BigGate"}]}]})",
       {file + "/children/0/children/0: " + sixty}},
      {"an override of a nested template's waves is named at the override",
       R"({"components": {"Level": {}}, "children": [{"template": "BigGate",
           "components": {"EnemySpawner": {"waves": ["Big", "Big", "Small"]}}}]})",
       {file + "/children/0/components/EnemySpawner/waves: the waves hold 64 enemies; the pool holds 50"}},
      {"children written after a template's own keep their index in the file",
       R"({"components": {"Level": {}}, "children": [{"template": "Camp", "children": [{"name": "Extra",
           "components": )" +
           Spawner(R"(["Big", "Big"])") + "}]}]}",
       {file + "/children/0/children/0/components/EnemySpawner/waves: " + sixty}},
      {"the largest wave is counted in full",
       R"({"components": {"Level": {}}, "children": [{"components": )" + Spawner(R"(["Huge"])") + "}]}",
       {file + "/children/0/components/EnemySpawner/waves: the waves hold 10000 enemies; the pool holds 50"}},
  };
  lh::TypeRegistry types = GameRegistry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that no file written for one case is seen by the next.
    LevelFolder folder;
    folder.Write("templates/levels/L.json", c.level);
    lh::AssetDatabase db(folder.Dir(), types);
    // Separates a mistake in the test's JSON from a wrong verdict: a level that does not load is
    // passed over by the check and would look like one without problems.
    ASSERT_NO_THROW(db.LoadTemplate("L")) << "the fixture itself must load";
    std::vector<std::string> problems;
    CheckLevelContent(db, problems);
    // Compares the whole list, so an extra message or a changed order fails as well.
    EXPECT_EQ(problems, c.problems);
  }
}

// Victory comes when the last enemy of the level is back in its pool: a level
// that fields no enemy, or waits for enemies that never come, is never won.
TEST(LevelContentCheck, RejectsLevelsThatCanNeverBeWon) {
  const std::string file = "assets/templates/levels/L.json: ";
  const std::string never = "; it can never be won";
  // A level passes when one active spawner fields enemies and none that is counted on fails to
  // deliver. Switched-off objects are left out, so an inactive spawner beside a working one is
  // harmless. A spawner that is active but disabled, or has no enemy template, is an error even
  // beside a working one: its enemies are counted as remaining and never arrive. The number in the
  // message is the sum of its waves, for example two Small waves give 2 x 4 = 8, and a single
  // enemy changes the wording to the singular.
  const Case cases[] = {
      {"no spawner at all",
       R"({"components": {"Level": {"maxAvailableSoldiers": 5}}, "children": [{"name": "Decor"}]})",
       {file + "/components/Level: the level has no enemy spawner" + never}},
      {"a spawner without waves",
       R"({"components": {"Level": {}}, "children": [{"components": )" + Spawner("[]") + "}]}",
       {file + "/children/0/components/EnemySpawner/waves: no wave of the level's spawners holds an enemy" + never}},
      {"a spawner whose every wave counts no enemy; the first active spawner is named",
       R"({"components": {"Level": {}}, "children": [{"name": "Off", "active": false, "components": )" +
           Spawner(R"(["Big"])") + R"(}, {"components": )" + Spawner(R"(["Flat", "Flat"])") + R"(}, {"components": )" +
           Spawner(R"(["Flat"])") + "}]}",
       {file + "/children/1/components/EnemySpawner/waves: no wave of the level's spawners holds an enemy" + never}},
      {"a spawner of no enemy beside one that fields some passes",
       R"({"components": {"Level": {}}, "children": [{"components": )" + Spawner("[]") + R"(}, {"components": )" +
           Spawner(R"(["Small"])") + "}]}",
       {}},
      {"the only spawner switched off in the template",
       R"({"components": {"Level": {}}, "children": [{"active": false, "components": )" + Spawner(R"(["Small"])") +
           "}]}",
       {file + "/children/0/active: every enemy spawner of the level is switched off" + never}},
      {"a spawner below a switched-off object is named at the switch",
       R"({"components": {"Level": {}}, "children": [{"name": "Gates", "active": false, "children": [
           {"components": )" +
           Spawner(R"(["Small"])") + "}]}]}",
       {file + "/children/0/active: every enemy spawner of the level is switched off" + never}},
      {"a switched-off spawner beside an active one passes",
       R"({"components": {"Level": {}}, "children": [{"active": false, "components": )" + Spawner(R"(["Small"])") +
           R"(}, {"components": )" + Spawner(R"(["Small"])") + "}]}",
       {}},
      {"a disabled spawner's enemies are waited for but never come",
       R"({"components": {"Level": {}}, "children": [{"components": )" + Spawner(R"(["Small"])") +
           R"(}, {"components": {"EnemySpawner": {"enabled": false, "enemyPrefab": "Enemy", "waves": ["Small"]}}}]})",
       {file + "/children/1/components/EnemySpawner/enabled: the spawner is disabled, so its 4 enemies never come" +
        never}},
      {"a disabled spawner of one enemy",
       R"({"components": {"Level": {}}, "children": [{"components": {"EnemySpawner": {"enabled": false,
           "enemyPrefab": "Enemy", "waves": ["One"]}}}]})",
       {file + "/children/0/components/EnemySpawner/enabled: the spawner is disabled, so its 1 enemy never comes" +
        never}},
      {"a spawner without an enemy template",
       R"({"components": {"Level": {}}, "children": [{"components": {"EnemySpawner": {"enemyPrefab": null,
           "waves": ["Small", "Small"]}}}]})",
       {file + "/children/0/components/EnemySpawner/enemyPrefab: the spawner has no enemy template, so its 8 " +
        "enemies never come" + never}},
      {"a switched-off level",
       R"({"active": false, "components": {"Level": {}}, "children": [{"components": )" + Spawner(R"(["Small"])") +
           "}]}",
       {file + "/active: the level is switched off" + never}},
      {"a disabled level",
       R"({"components": {"Level": {"enabled": false}}, "children": [{"components": )" + Spawner(R"(["Small"])") +
           "}]}",
       {file + "/components/Level/enabled: the level is disabled" + never}},
      {"a spawner brought in by a nested template, switched off at the object that brings it",
       R"({"components": {"Level": {}}, "children": [{"template": "SmallGate", "active": false}]})",
       {file + "/children/0/active: every enemy spawner of the level is switched off" + never}},
  };
  lh::TypeRegistry types = GameRegistry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFolder folder;
    // 3 x 0 = 0 enemies: the wave list is not empty, yet nothing would come out. This shows that
    // enemies are counted, not waves.
    folder.Write("resources/Flat.json", R"({"type": "Wave", "enemiesInRow": 3, "enemiesInColumn": 0})");
    folder.Write("resources/One.json", R"({"type": "Wave", "enemiesInRow": 1, "enemiesInColumn": 1})");
    // Fits its pool with 4 enemies, unlike BigGate, so being switched off is the only thing left
    // to report.
    folder.Write("templates/props/SmallGate.json",
                 R"({"components": {"EnemySpawner": {"enemyPrefab": "Enemy", "waves": ["Small"]}}})");
    folder.Write("templates/levels/L.json", c.level);
    lh::AssetDatabase db(folder.Dir(), types);
    ASSERT_NO_THROW(db.LoadTemplate("L")) << "the fixture itself must load";
    std::vector<std::string> problems;
    CheckLevelContent(db, problems);
    EXPECT_EQ(problems, c.problems);
  }
}

// The spawn manager lays a spawn point every spawnPointDistance metres of the
// stroke: at 0 or less it would lay them all on the first point.
TEST(LevelContentCheck, SpawnPointSpacingMustBeAboveZero) {
  // Like Case, but the text under test is a scene, since the spawn manager sits in a scene and not
  // in a level template.
  struct SpacingCase {
    const char* what;
    std::string scene;  // scenes/Main.json
    std::vector<std::string> problems;
  };
  // The path names the field itself, for a value set directly on a scene object and for one set
  // over a template alike.
  const std::string at =
      "assets/scenes/Main.json: /objects/0/components/PlayerSoldierSpawnManager/spawnPointDistance: ";
  // Wraps the given fields in a scene with one spawn manager; an empty string leaves the spacing
  // at its default.
  const auto manager = [](const std::string& fields) {
    return R"({"objects": [{"name": "Deployment", "components": {"PlayerSoldierSpawnManager": {)" + fields + "}}}]}";
  };
  const SpacingCase cases[] = {
      {"the default", manager(""), {}},
      {"a small spacing", manager(R"("spawnPointDistance": 0.01)"), {}},
      {"zero", manager(R"("spawnPointDistance": 0)"), {at + "expected a number greater than 0"}},
      {"below zero", manager(R"("spawnPointDistance": -0.5)"), {at + "expected a number greater than 0"}},
      {"set on a copy of a template",
       R"({"objects": [{"template": "Deployer", "components": {"PlayerSoldierSpawnManager":
           {"spawnPointDistance": -1}}}]})",
       {at + "expected a number greater than 0"}},
  };
  lh::TypeRegistry types = GameRegistry();
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFolder folder;
    // The template keeps the default spacing, so the copy's override in the scene is the only
    // wrong value and must be the place reported.
    folder.Write("templates/Deployer.json", R"({"components": {"PlayerSoldierSpawnManager": {}}})");
    folder.Write("scenes/Main.json", c.scene);
    lh::AssetDatabase db(folder.Dir(), types);
    // Registers the check with the database, so that CheckAll below runs it along with the loading
    // checks.
    Game::Scripts::AddLevelContentCheck(db);
    // CheckAll covers the whole folder, so the passing cases also need the shared fixture files to
    // give no message. BigGate's 60 enemies stay unreported because it has no Level of its own.
    EXPECT_EQ(db.CheckAll(), c.problems);
  }
}

// A template that fails to load must not stop the check from reaching the others, nor be reported
// twice. Broken has the same 60 enemies as Crowded, but only its loading error is expected; the
// pool message appears for Crowded alone.
TEST(LevelContentCheck, RunsWithTheAssetCheckAndPassesOverBrokenTemplates) {
  lh::TypeRegistry types = GameRegistry();
  LevelFolder folder;
  folder.Write("templates/levels/Crowded.json",
               R"({"components": {"Level": {}}, "children": [{"components": )" + Spawner(R"(["Big", "Big"])") + "}]}");
  folder.Write("templates/levels/Broken.json",
               R"({"components": {"Level": {"maxAvailableSoldiers": "many"}}, "children": [{"components": )" +
                   Spawner(R"(["Big", "Big"])") + "}]}");
  lh::AssetDatabase db(folder.Dir(), types);
  Game::Scripts::AddLevelContentCheck(db);
  const std::vector<std::string> problems = db.CheckAll();
  // The order is part of the expectation: Broken comes before Crowded although it was written
  // later.
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "assets/templates/levels/Broken.json: /components/Level/maxAvailableSoldiers: expected an integer",
                "assets/templates/levels/Crowded.json: /children/0/components/EnemySpawner/waves: the waves hold 60 "
                "enemies; the pool holds 50"}));
}

TEST(LevelContentCheck, TheGamesLevelsFitTheirPools) {
  lh::TypeRegistry types = GameRegistry();
  // The folder is joined to the macro at compile time, so the macro must expand to a string
  // literal. This is the real asset folder, which the test only reads.
  lh::AssetDatabase db(LINEHOLD_SOURCE_DIR "/assets", types);
  // Every template must load with the game's types, or the check below would
  // pass over it and prove nothing.
  int levels = 0;
  // Goes through all templates and not just levels, since a level can bring in others.
  for (const std::string& name : db.TemplateNames()) {
    SCOPED_TRACE(name);
    const lh::Template* tmpl = nullptr;
    // The pointer is declared outside and assigned inside the macro, because a variable declared
    // within the macro's statement would not be visible after it. The assertion is fatal, so the
    // pointer is set when the next line uses it.
    ASSERT_NO_THROW(tmpl = &db.LoadTemplate(name));
    // A template counts as a level when the Level component is on its root, whatever folder or
    // name it has.
    if (tmpl->Root().GetComponent<Game::Scripts::Level>()) ++levels;
  }
  // Guards against an empty pass: without any level found, the check below would have nothing to
  // report and would succeed.
  EXPECT_GT(levels, 0);
  std::vector<std::string> problems;
  CheckLevelContent(db, problems);
  // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
  // messages themselves.
  EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
