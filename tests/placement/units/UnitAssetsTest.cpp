// Units built from template and scene files, as the game loads them, and
// what the state dump shows of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/StateDump.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/FxTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/CameraTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "placement/PlacementTypes.h"
#include "placement/battle/LevelData.h"
#include "placement/units/Archer.h"
#include "placement/units/Arrow.h"
#include "placement/units/Unit.h"
#include "placement/units/UnitTemplateCheck.h"
#include "support/ScratchAssets.h"
#include "support/TestWorld.h"

namespace {

// An archer troop and its arrow, the level data, and a scene with the archer,
// an enemy far off, ground and a walk area.
constexpr const char* kArcherTemplate = R"({
  "tag": "Knight",
  "components": {
    "NavMeshAgent": {"stoppingDistance": 8},
    "CapsuleCollider": {},
    "AudioSource": {},
    "Animator": {},
    "Archer": {"arrow": "Arrow", "arrowSpawner": "Bow", "animationArrow": "Hand arrow"},
    "Unit": {"lives": 40, "damage": 6, "attackTag": "Enemy", "ragdoll": "Ragdoll", "attackAudio": "Twang",
             "runAudio": "Steps", "levelData": "Level data", "spread": true}
  },
  "children": [
    {"name": "Health", "children": [{"name": "Healthbar", "components": {"Slider": {}}}]},
    {"name": "dust", "components": {"ParticleEffect": {}}},
    {"name": "Bow", "position": [0, 1.5, 0.5]},
    {"name": "Hand arrow"}
  ]
})";

// Each test gets its own scratch directory of JSON files and a world attached to a database over
// it. The first two tests load the Field scene and read the dump; the last two add a template
// named Broken and run the template check on it through databases of their own.
class UnitAssetsTest : public ::testing::Test {
 protected:
  // The order matters: component types are registered and the files written before the database is
  // built over both, and the world is attached last. That is why db is a pointer filled in here
  // and not a plain member.
  UnitAssetsTest() {
    lh::RegisterPhysicsTypes(types);
    lh::RegisterNavTypes(types);
    lh::RegisterFxTypes(types);
    lh::RegisterAnimTypes(types);
    lh::RegisterRenderTypes(types);
    lh::RegisterCameraTypes(types);
    lh::RegisterUiTypes(types);
    RegisterPlacementTypes(types);
    scratch.Write("scenes.json", R"({"scenes": ["Field"]})");
    scratch.Write("templates/Archer.json", kArcherTemplate);
    scratch.Write("templates/Arrow.json", R"({"components": {
      "Arrow": {}, "Rigidbody": {"useGravity": false}, "SphereCollider": {"radius": 0.05, "isTrigger": true}}})");
    // An empty template is enough for the archer's "ragdoll" to name something that exists. The
    // arrow case in the last test also uses it, as a template with neither an Arrow nor a
    // Rigidbody.
    scratch.Write("templates/Ragdoll.json", R"({})");
    scratch.Write("resources/Twang.json", R"({"type": "AudioClip"})");
    scratch.Write("resources/Steps.json", R"({"type": "AudioClip"})");
    // Spreading is on here and in the archer's template, so the false that the dump test expects
    // for "spread" must come from the archer rule and not from a setting in the files.
    scratch.Write("resources/Level data.json", R"({"type": "LevelData", "spreadUnits": true,
      "levels": [{"gridSize": 1, "units": ["Raider"], "scene": "Field"}]})");
    // The content check looks at this template too, so it carries every part a unit needs: agent,
    // collider, sound, animator and a Healthbar with a Slider. Dropping one would make the tests
    // that expect no problems fail.
    scratch.Write("templates/Raider.json", R"({"tag": "Enemy", "components": {
      "NavMeshAgent": {}, "CapsuleCollider": {}, "AudioSource": {}, "Animator": {},
      "Unit": {"lives": 10, "damage": 1, "attackTag": "Knight"}},
      "children": [{"name": "Health", "children": [{"name": "Healthbar", "components": {"Slider": {}}}]}]})");
    // The ground box is 1 high and centred at -0.5, so its top lies at y = 0. Target stands 33
    // from the archer (z from -3 to 30) with its Unit disabled. It is written straight into the
    // scene without an agent, collider or Slider, which the template check does not report.
    scratch.Write("scenes/Field.json", R"({"objects": [
      {"name": "Ground", "tag": "Battle ground", "position": [0, -0.5, 0],
       "components": {"BoxCollider": {"size": [60, 1, 60]}}},
      {"name": "Walk area", "components": {"WalkArea": {"center": [0, 0, 0], "area": [10, 4, 10]}}},
      {"name": "Archer", "template": "Archer", "position": [0, 0, -3]},
      {"name": "Target", "tag": "Enemy", "position": [0, 0, 30], "components": {"Unit": {"lives": 100, "attackTag": "Knight", "enabled": false}},
       "children": [{"name": "Health", "children": [{"name": "Healthbar"}]}]}
    ]})");
    db = std::make_unique<lh::AssetDatabase>(scratch.Dir(), types);
    w.world.AddSystem(&physics);
    db->Attach(w.world);
  }

  // The dump of the component of that type on the object at path.
  static const nlohmann::json* Component(const nlohmann::json& dump, const std::string& path, const char* type) {
    // The result points into the dump passed in, so the caller must keep that dump alive while
    // using it. The first match wins, and null means that the object or the component is absent.
    // Indexing a const json requires the key to exist, so callers test for null before they read
    // on.
    for (const nlohmann::json& o : dump["objects"])
      if (o["path"] == path)
        for (const nlohmann::json& c : o["components"])
          if (c["type"] == type) return &c;
    return nullptr;
  }

  // Members are destroyed in reverse order: the world goes first, then the database attached to
  // it, then the physics system it holds by pointer, and the types and files last. Keep w at the
  // end and db after scratch and types.
  lh::test::ScratchAssets scratch{"lh_units"};
  lh::TypeRegistry types;
  lh::PhysicsWorld physics;
  std::unique_ptr<lh::AssetDatabase> db;
  lh::test::TestWorld w;
};

TEST_F(UnitAssetsTest, TheFilesCheckCleanAndAnArcherFromThemShowsEveryValueInTheDump) {
  // The unit check has to be added before CheckAll runs, or the empty list would say nothing about
  // the unit templates.
  AddUnitContentCheck(*db);
  EXPECT_EQ(db->CheckAll(), std::vector<std::string>{});
  db->LoadSceneNow(w.world, "Field");
  w.Step(2, 0.02f);

  const nlohmann::json dump = lh::DumpWorld(w.world);
  const nlohmann::json* unit = Component(dump, "Archer", "Unit");
  ASSERT_NE(unit, nullptr);
  // "fields" holds what the template file sets, while "state" below holds what the unit found or
  // worked out while running. References to objects and components both appear as the path of the
  // object, so the agent, collider and animator all read "Archer".
  const nlohmann::json& fields = (*unit)["fields"];
  EXPECT_EQ(fields["lives"], 40);
  EXPECT_EQ(fields["damage"], 6);
  EXPECT_EQ(fields["attackTag"], "Enemy");
  EXPECT_EQ(fields["ragdoll"], "Ragdoll");
  EXPECT_EQ(fields["attackAudio"], "Twang");
  EXPECT_EQ(fields["runAudio"], "Steps");
  EXPECT_EQ(fields["levelData"], "Level data");
  EXPECT_EQ(fields["spread"], false) << "archers never spread";
  const nlohmann::json& state = (*unit)["state"];
  // The target is found by its tag "Enemy", which matches the archer's attackTag, even though its
  // own Unit is disabled.
  EXPECT_EQ(state["currentTarget"], "Target");
  EXPECT_EQ(state["agent"], "Archer");
  EXPECT_EQ(state["health"], "Archer/Health");
  EXPECT_EQ(state["healthbar"], "Archer/Health/Healthbar");
  EXPECT_EQ(state["collider"], "Archer");
  EXPECT_EQ(state["startLives"], 40);
  // This comes from the agent's stoppingDistance of 8 in the template, as startLives comes from
  // its 40 lives.
  EXPECT_EQ(state["defaultStoppingDistance"], 8);
  EXPECT_EQ(state["animator"], "Archer");
  EXPECT_EQ(state["source"], "Archer");
  EXPECT_TRUE(state["randomTarget"].is_array());
  EXPECT_EQ(state["area"], "Walk area");
  EXPECT_EQ(state["dustEffect"], "Archer/dust");
  EXPECT_EQ(state["maxAlliesPerEnemy"], 1);
  EXPECT_EQ(state["isInitialized"], true);
  EXPECT_EQ(state["isDead"], false);
  EXPECT_EQ(state["OnDeath"], true);

  const nlohmann::json* archer = Component(dump, "Archer", "Archer");
  ASSERT_NE(archer, nullptr);
  EXPECT_EQ((*archer)["fields"]["arrow"], "Arrow");
  EXPECT_EQ((*archer)["fields"]["arrowSpawner"], "Archer/Bow");
  EXPECT_EQ((*archer)["fields"]["animationArrow"], "Archer/Hand arrow");
  // Only the presence of these entries is checked; their values are left open.
  for (const char* name : {"shooting", "addArrowForce", "newArrow", "shootingForce", "animator"})
    EXPECT_TRUE((*archer)["state"].contains(name)) << name;
}

TEST_F(UnitAssetsTest, AnArrowFromItsTemplateTakesItsOwnersTag) {
  db->LoadSceneNow(w.world, "Field");
  lh::GameObject* archer = w.world.Find("Archer");
  ASSERT_NE(archer, nullptr);
  // With the attacking flag on, the cycle position is the only thing left to hold back a shot.
  archer->GetComponent<lh::Animator>()->SetBool(Unit::kAttacking, true);
  // An animator without a controller plays nothing: cycle position 0, so no
  // shot; a shot needs the last twentieth of a cycle.
  w.Step(3, 0.02f);
  EXPECT_EQ(w.world.Find("Arrow(Clone)"), nullptr);

  const lh::Template& arrow = db->LoadTemplate("Arrow");
  lh::GameObject* shot = w.world.Instantiate(arrow.Root(), Vec3(0, 5, 0), Quat());  // clear of the ground
  // The owner is set before the step, so that the arrow has a tag to take when it first runs. The
  // "Knight" expected below is the tag of the archer's template.
  shot->GetComponent<Arrow>()->arrowOwner = archer;
  w.Step(1, 0.02f);
  const nlohmann::json dump = lh::DumpWorld(w.world);
  const nlohmann::json* dumped = Component(dump, "Arrow(Clone)", "Arrow");
  ASSERT_NE(dumped, nullptr);
  EXPECT_EQ((*dumped)["fields"]["arrowOwner"], "Archer");
  EXPECT_EQ((*dumped)["state"]["archerTag"], "Knight");
}

TEST_F(UnitAssetsTest, AUnitTemplateMissingWhatDormancySwitchesIsNamedWithItsPlace) {
  struct Case {
    const char* what;
    const char* components;  // beside the Unit on the root
    std::vector<std::string> expected;
  };
  // The expected lists are compared in order, so they also fix the order of the reports: collider
  // before sound, "Start" before "Attacking".
  const std::string at = "assets/templates/Broken.json: ";
  // Box and sphere colliders both count as the collider. An Animator that names no controller is
  // accepted too: the "no agent" case has one and expects only the agent's message.
  const Case cases[] = {
      {"everything there", R"("NavMeshAgent": {}, "BoxCollider": {}, "AudioSource": {}, "Animator": {"controller": "Fighter"})",
       {}},
      {"no agent", R"("BoxCollider": {}, "AudioSource": {}, "Animator": {})",
       {at + "/components: a unit needs a NavMeshAgent on its root"}},
      {"no collider, no sound", R"("NavMeshAgent": {}, "Animator": {})",
       {at + "/components: a unit needs a collider on its root",
        at + "/components: a unit needs an AudioSource on its root"}},
      {"no animator", R"("NavMeshAgent": {}, "SphereCollider": {}, "AudioSource": {})",
       {at + "/components: a unit needs an Animator on its root"}},
      {"a controller without the unit's parameters",
       R"("NavMeshAgent": {}, "BoxCollider": {}, "AudioSource": {}, "Animator": {"controller": "Door"})",
       {at + "/components/Animator/controller: the unit's animator controller needs a Bool parameter \"Start\"",
        at + "/components/Animator/controller: the unit's animator controller needs a Bool parameter \"Attacking\""}},
  };
  // Fighter has both parameters as Bool. Door does have a "Start", but as a Trigger, so it is
  // reported as well as the absent "Attacking": the type must match, not just the name.
  scratch.Write("resources/Fighter.json", R"({"type": "AnimatorController", "parameters": [
    {"name": "Start", "type": "Bool"}, {"name": "Attacking", "type": "Bool"}], "states": [{"name": "Idle"}]})");
  scratch.Write("resources/Door.json", R"({"type": "AnimatorController", "parameters": [
    {"name": "Start", "type": "Trigger"}], "states": [{"name": "Shut"}]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's text is pasted after the comma that follows the Unit, so it must be at least one
    // entry with no comma at either end. The health bar is always complete, which leaves the
    // root's components as the only difference.
    scratch.Write("templates/Broken.json", std::string(R"({"components": {"Unit": {"attackTag": "Enemy"}, )") + c.components +
                                               R"(}, "children": [{"name": "Health", "children": [
                                               {"name": "Healthbar", "components": {"Slider": {}}}]}]})");
    // Broken.json is rewritten for each case, and a new database starts with nothing loaded from
    // the one before.
    lh::AssetDatabase assets(scratch.Dir(), types);
    std::vector<std::string> problems;
    // No template is named, so the fixture's Archer and Raider are checked as well and must add
    // nothing to the expected list.
    CheckUnitTemplates(assets, problems);
    EXPECT_EQ(problems, c.expected);
  }
}

TEST_F(UnitAssetsTest, AUnitTemplateWithoutItsHealthBarOrWithABadArrowIsNamedWithItsPlace) {
  struct Case {
    const char* what;
    const char* file;
    const char* expected;
  };
  // Places count children from 0: in "no Healthbar", Health comes after Body, hence /children/1. A
  // Health nested under Body gives the same message as none at all, since only direct children
  // count.
  const Case cases[] = {
      {"no Health", R"({"components": {"Unit": {"attackTag": "Enemy"}}, "children": [{"name": "Body"}]})",
       "assets/templates/Broken.json: /children: a unit needs a direct child \"Health\" for its health bar"},
      {"Health nested too deep",
       R"({"components": {"Unit": {"attackTag": "Enemy"}}, "children": [{"name": "Body", "children": [{"name": "Health"}]}]})",
       "assets/templates/Broken.json: /children: a unit needs a direct child \"Health\" for its health bar"},
      {"no Healthbar", R"({"components": {"Unit": {"attackTag": "Enemy"}}, "children": [{"name": "Body"}, {"name": "Health"}]})",
       "assets/templates/Broken.json: /children/1/children: a unit's \"Health\" needs a direct child \"Healthbar\""},
      {"Healthbar without a slider",
       R"({"components": {"Unit": {"attackTag": "Enemy"}}, "children": [{"name": "Health", "children": [{"name": "Bar"}, {"name": "Healthbar"}]}]})",
       "assets/templates/Broken.json: /children/0/children/1/components: \"Healthbar\" needs a Slider"},
      {"an arrow that cannot fly",
       R"({"components": {"Unit": {"attackTag": "Enemy"}, "Archer": {"arrow": "Ragdoll", "arrowSpawner": ".", "animationArrow": "."}},
           "children": [{"name": "Health", "children": [{"name": "Healthbar", "components": {"Slider": {}}}]}]})",
       "assets/templates/Broken.json: /components/Archer/arrow: the arrow \"Ragdoll\" needs an Arrow and a Rigidbody "
       "on its root"},
  };
  // The parts on the root that going dormant and waking switch, for the
  // cases above that are about something else.
  const std::string root = R"("NavMeshAgent": {}, "CapsuleCollider": {}, "AudioSource": {}, "Animator": {}, )";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = c.file;
    // The shared parts go in just before the first "Unit" key, inside the root's components, and
    // root ends in a comma so that the result stays valid JSON. Each case's text must contain
    // "Unit" in quotes, because insert throws when find returns npos.
    file.insert(file.find("\"Unit\""), root);
    scratch.Write("templates/Broken.json", file);
    lh::AssetDatabase assets(scratch.Dir(), types);
    std::vector<std::string> problems;
    CheckUnitTemplates(assets, problems);
    // The list has one element, so a second problem fails the case even when the expected one is
    // there.
    EXPECT_EQ(problems, std::vector<std::string>{c.expected});
  }
}

}  // namespace
