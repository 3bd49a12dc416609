/*
 * Checks how an asset database reports bad JSON in scenes, templates, resources and the scene
 * list. Each test starts from a small valid folder, writes its own files over it, and only then
 * makes a database on that folder with the test type registry. CheckAll returns its problems as a
 * list of texts, compared whole where the wording matters, while the load calls throw AssetError.
 * The later tests also check that values on a range's bounds pass, that a refused scene leaves the
 * running world as it was, and that absurd input ends in an error and not a crash.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AssetTestTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "support/ScratchAssets.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// A small, valid assets folder in a temporary directory; each case writes its
// broken files over it.
class AssetFolder : public test::ScratchAssets {
 public:
  // Every file written here has to be valid, because the tests compare the full list from
  // CheckAll: one problem in this base would add a message to each case that leaves the file
  // alone.
  AssetFolder() : ScratchAssets("lh_assets") {
    // Both listed names need a scene file below, since a listed scene without one is itself
    // reported.
    Write("scenes.json", R"({"scenes": ["Main", "Other"]})");
    // The object "A" is what the world test looks up after a refused load, to see that this scene
    // is still there.
    Write("scenes/Main.json", R"({"objects": [{"name": "A"}]})");
    Write("scenes/Other.json", R"({"objects": []})");
    // "lives" is a required field of Unit, so the template has to set it to be valid.
    Write("templates/Soldier.json", R"({"components": {"Unit": {"lives": 2}}})");
    // The root has no Unit, which the case with a Spawner prefab of "Plain" relies on: it expects
    // the message that this template has no Unit on its root.
    Write("templates/Plain.json", R"({"children": [{"name": "Part"}]})");
    // The name "Wave1" is taken here so that a second Wave1.json in another resource folder
    // clashes with it. "enemiesInRow" is required.
    Write("resources/Wave1.json", R"({"type": "Wave", "enemiesInRow": 1})");
    // A resource that exists but is not a Wave, for the case where a reference finds a resource of
    // the wrong type.
    Write("resources/Mat.json", R"({"type": "Material"})");
  }
};

// A scene of one object "A" with these components.
std::string SceneWith(const std::string& components) {
  return R"({"objects": [{"name": "A", "components": )" + components + "}]}";
}

// One row of the table: what to write over the valid folder, and the single message that must come
// out of it.
struct Case {
  const char* what;
  // Pairs of a path inside the folder and the file's full text, written in this order. A path the
  // valid folder already has replaces that file, and a new path adds one. The text is a
  // std::string, so it can hold a NUL byte.
  std::vector<std::pair<std::string, std::string>> files;
  // The complete text, in one of two forms. Malformed JSON and repeated keys are located as
  // file:line:column, both counted from 1. Problems in JSON that parsed are located by a path of
  // keys and list indexes counted from 0, or by the file alone when the root itself is at fault.
  std::string message;
};

// Each case expects a list of exactly one message, so follow-on errors fail it as well as a wrong
// text. For example, a broken Soldier template placed twice in a scene must give its own error
// once, with nothing added for the two places that use it.
TEST(AssetErrors, EachBrokenFileGivesOneExactMessage) {
  const std::string main = "scenes/Main.json";
  // Positions can be checked by hand. In the "app-token-1234" case the opening quote is column 26
  // and the 14 characters fill 27 to 40, so the raw newline is at 1:41. In the route [[0, 0], [3,
  // -10.5]] the bad number is element 1 of element 1, hence "/route/1/1". The NUL case passes its
  // length, 15 + 1 + 16 = 32, because a string built from the bare literal would stop at the NUL.
  // A whole number written as 51.0 counts as an integer and fails on its range, while 2.5 is not
  // an integer.
  const Case cases[] = {
      {"malformed JSON",
       {{main, "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
       "assets/scenes/Main.json:3:18: malformed JSON: unexpected '}'"},
      {"malformed JSON beside a secret: the text read is never quoted",
       {{main, "{\"objects\": [], \"token\": \"app-token-1234\n}"}},
       "assets/scenes/Main.json:1:41: malformed JSON: control character U+000A in a string; write it as \\u000A"},
      {"a secret that looks like the end of the parser's message",
       {{main, "{\"objects\": [], \"token\": \"tok-5c'; expected x\ty-rest\"}"}},
       "assets/scenes/Main.json:1:46: malformed JSON: control character U+0009 in a string; write it as \\u0009"},
      {"empty file", {{main, ""}}, "assets/scenes/Main.json:1:1: malformed JSON: unexpected end of the text"},
      {"a NUL byte ends nothing",
       {{main, std::string("{\"objects\": []}\0{\"objects\": [3]}", 32)}},
       "assets/scenes/Main.json:1:16: malformed JSON: a NUL byte (this is not JSON text)"},
      {"a number past double range",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "speed": 4e444}})")}},
       "assets/scenes/Main.json:1:73: malformed JSON: number out of range"},
      {"a second component block of one type in a template",
       {{"templates/Soldier.json", "{\"components\": {\n  \"Unit\": {\"lives\": 2},\n  \"Unit\": {\"lives\": 3}\n}}"}},
       "assets/templates/Soldier.json:3:3: key \"Unit\" appears twice in one object (first at 2:3)"},
      {"a field given twice in a scene",
       {{main, "{\"objects\": [{\"name\": \"A\",\n  \"name\": \"B\"}]}"}},
       "assets/scenes/Main.json:2:3: key \"name\" appears twice in one object (first at 1:15)"},
      {"the scene list given twice",
       {{"scenes.json", R"({"scenes": ["Main"], "scenes": ["Other"]})"}},
       "assets/scenes.json:1:22: key \"scenes\" appears twice in one object (first at 1:2)"},
      {"a resource field given twice",
       {{"resources/Wave1.json", R"({"type": "Wave", "enemiesInRow": 1, "enemiesInRow": 2})"}},
       "assets/resources/Wave1.json:1:37: key \"enemiesInRow\" appears twice in one object (first at 1:18)"},
      {"unknown component type",
       {{main, SceneWith(R"({"Nope": {}})")}},
       "assets/scenes/Main.json: /objects/0/components/Nope: unknown component type \"Nope\""},
      {"resource type as component",
       {{main, SceneWith(R"({"Wave": {}})")}},
       "assets/scenes/Main.json: /objects/0/components/Wave: \"Wave\" is not a component type"},
      {"unknown field",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "livez": 2}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/livez: unknown field \"livez\""},
      {"runtime state is not authored",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "hits": 2}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/hits: \"hits\" is runtime state, not an authored field"},
      {"int given a string",
       {{main, SceneWith(R"({"Unit": {"lives": "three"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/lives: expected an integer"},
      {"int given a fraction",
       {{main, SceneWith(R"({"Unit": {"lives": 2.5}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/lives: expected an integer"},
      {"int too large",
       {{main, SceneWith(R"({"Unit": {"lives": 3000000000}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/lives: integer out of range"},
      {"float given a bool",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "speed": true}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/speed: expected a number"},
      {"float too large",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "speed": 1e300}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/speed: number out of range"},
      {"a spacing of zero where more is required",
       {{main, SceneWith(R"({"Spawner": {"spacing": 0}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/spacing: expected a number greater than 0"},
      {"a spacing below zero",
       {{main, SceneWith(R"({"Spawner": {"spacing": -0.25}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/spacing: expected a number greater than 0"},
      {"a spacing above its bound",
       {{main, SceneWith(R"({"Spawner": {"spacing": 100.5}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/spacing: expected a number greater than 0 and at most "
       "100"},
      {"an int below its range",
       {{main, SceneWith(R"({"Spawner": {"count": 0}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/count: expected an integer from 1 to 50"},
      {"an int above its range, written as a float",
       {{main, SceneWith(R"({"Spawner": {"count": 51.0}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/count: expected an integer from 1 to 50"},
      {"one coordinate of a list of vectors out of range",
       {{main, SceneWith(R"({"Spawner": {"route": [[0, 0], [3, -10.5]]}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/route/1/1: expected a number from -10 to 10"},
      {"a position beyond the edge of the world",
       {{main, R"({"objects": [{"name": "A", "position": [0, 0, 3e38]}]})"}},
       "assets/scenes/Main.json: /objects/0/position/2: expected a number from -100000 to 100000"},
      {"a scale beyond any object's",
       {{main, R"({"objects": [{"name": "A", "scale": [1, -2147483648, 1]}]})"}},
       "assets/scenes/Main.json: /objects/0/scale/1: expected a number from -1000 to 1000"},
      {"unknown enum name",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "mood": "SLEEP"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/mood: unknown value \"SLEEP\", expected one of IDLE, "
       "ATTACK, MOVE"},
      {"enum given a number",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "mood": 1}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/mood: expected one of IDLE, ATTACK, MOVE"},
      {"short vector",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "home": [1, 2]}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/home: expected [x, y, z]"},
      {"colour of text",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "tint": "red"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/tint: expected [r, g, b] or [r, g, b, a]"},
      {"string given a number",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "title": 3}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/title: expected a string"},
      {"list element of the wrong type",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "slots": [{"weight": "x"}]}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/slots/0/weight: expected an integer"},
      {"dangling object reference",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "target": "A/Nobody"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/target: no object \"A/Nobody\""},
      {"component reference to an object without it",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "health": "A"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/health: object \"A\" has no Health"},
      {"reference of the wrong JSON type",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "parts": [1]}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/parts/0: expected an object path or null"},
      {"missing required field",
       {{main, SceneWith(R"({"Unit": {"speed": 1}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit: missing required field \"lives\""},
      {"unknown scene name in a scene-name field",
       {{main, SceneWith(R"({"Spawner": {"nextScene": "Nowhere"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/nextScene: unknown scene \"Nowhere\""},
      {"unknown template instance",
       {{main, R"({"objects": [{"template": "Ghost"}]})"}},
       "assets/scenes/Main.json: /objects/0/template: unknown template \"Ghost\""},
      {"unknown template reference",
       {{main, SceneWith(R"({"Spawner": {"prefab": "Ghost"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/prefab: unknown template \"Ghost\""},
      {"template without the referenced component",
       {{main, SceneWith(R"({"Spawner": {"prefab": "Plain"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/prefab: template \"Plain\" has no Unit on its root"},
      {"unknown resource",
       {{main, SceneWith(R"({"Spawner": {"waves": ["Wave1", "Nope"]}})")}},
       "assets/scenes/Main.json: /objects/0/components/Spawner/waves/1: unknown resource \"Nope\""},
      {"resource of another type",
       {{main, SceneWith(R"({"Unit": {"lives": 1, "wave": "Mat"}})")}},
       "assets/scenes/Main.json: /objects/0/components/Unit/wave: resource \"Mat\" is a Material, not a Wave"},
      {"object entry not an object",
       {{main, R"({"objects": [3]})"}},
       "assets/scenes/Main.json: /objects/0: expected an object"},
      {"misspelt object key",
       {{main, R"({"objects": [{"nmae": "A"}]})"}},
       "assets/scenes/Main.json: /objects/0/nmae: unknown key \"nmae\""},
      {"scene without objects", {{main, R"({})"}}, "assets/scenes/Main.json: missing \"objects\""},
      {"bad position",
       {{main, R"({"objects": [{"name": "A", "position": [0, "up", 0]}]})"}},
       "assets/scenes/Main.json: /objects/0/position: expected [x, y, z]"},
      {"override of an unknown field in an instance",
       {{main, R"({"objects": [{"template": "Soldier", "components": {"Unit": {"lifes": 1}}}]})"}},
       "assets/scenes/Main.json: /objects/0/components/Unit/lifes: unknown field \"lifes\""},
      {"broken template used twice is reported once",
       {{"templates/Soldier.json", R"({"components": {"Unit": {"lives": "x"}}})"},
        {main, R"({"objects": [{"template": "Soldier"}, {"template": "Soldier"}]})"}},
       "assets/templates/Soldier.json: /components/Unit/lives: expected an integer"},
      {"template path relative to its root",
       {{"templates/Plain.json",
         R"({"components": {"Unit": {"lives": 1, "target": "Plain/Part"}}, "children": [{"name": "Part"}]})"}},
       "assets/templates/Plain.json: /components/Unit/target: no object \"Plain/Part\""},
      {"template that contains itself",
       {{"templates/Loop.json", R"({"children": [{"template": "Loop"}]})"}},
       "assets/templates/Loop.json: /children/0/template: template \"Loop\" contains itself"},
      {"template root with a name",
       {{"templates/Loop.json", R"({"name": "Other"})"}},
       "assets/templates/Loop.json: /name: a template's root is named after its file"},
      {"resource without a type",
       {{"resources/Wave2.json", R"({"enemiesInRow": 1})"}},
       "assets/resources/Wave2.json: missing \"type\""},
      {"resource of an unknown type",
       {{"resources/Wave2.json", R"({"type": "Wav"})"}},
       "assets/resources/Wave2.json: /type: unknown resource type \"Wav\""},
      {"component type as a resource",
       {{"resources/Wave2.json", R"({"type": "Unit"})"}},
       "assets/resources/Wave2.json: /type: \"Unit\" is not a resource type"},
      {"resource missing a required field",
       {{"resources/Wave2.json", R"({"type": "Wave", "spawnDelay": 1})"}},
       "assets/resources/Wave2.json: missing required field \"enemiesInRow\""},
      {"resource pointing into a scene",
       {{"resources/Mat.json", R"({"type": "Material", "owner": "A"})"}},
       "assets/resources/Mat.json: /owner: a resource cannot refer to scene objects"},
      {"scene name in a resource record",
       {{"resources/Levels.json", R"({"type": "LevelData", "levels": [{"scene": "Main"}, {"scene": "Mian"}]})"}},
       "assets/resources/Levels.json: /levels/1/scene: unknown scene \"Mian\""},
      {"resource names are unique across folders",
       {{"resources/old/Wave1.json", R"({"type": "Wave", "enemiesInRow": 1})"}},
       "assets/resources/old/Wave1.json: resource name \"Wave1\" is also used by assets/resources/Wave1.json"},
      {"listed scene without a file",
       {{"scenes.json", R"({"scenes": ["Main", "Other", "Ghost"]})"}},
       "assets/scenes.json: /scenes/2: scene \"Ghost\" has no file"},
      {"scene listed twice",
       {{"scenes.json", R"({"scenes": ["Main", "Other", "Main"]})"}},
       "assets/scenes.json: /scenes/2: scene \"Main\" is listed twice"},
      {"scene list of the wrong shape",
       {{"scenes.json", R"(["Main"])"}},
       "assets/scenes.json: expected an object with a \"scenes\" list"},
  };
  // Made once, outside the loop, so it outlives each database that is given it.
  TypeRegistry types = test::MakeTestRegistry();
  for (const Case& c : cases) {
    // Adds the case's name to a failure inside this pass of the loop; the expectation below is
    // shared by the whole table and would not show which row failed.
    SCOPED_TRACE(c.what);
    // Starts each case from the valid files again. In one shared folder a broken Loop.json from
    // one case would still be reported in the next.
    AssetFolder folder;
    // Must come before the database is made, so that the database meets the broken files and not
    // the valid ones they replace.
    for (const auto& [file, text] : c.files) folder.Write(file, text);
    AssetDatabase db(folder.Dir(), types);
    // Compares the whole list, so a missing, extra or reworded message fails.
    EXPECT_EQ(db.CheckAll(), std::vector<std::string>{c.message});
  }
}

// A range's bounds are values an asset may set; only beyond them is refused.
TEST(AssetErrors, RangeBoundsThemselvesLoad) {
  AssetFolder folder;
  // Uses both ends of the position, scale and route ranges, and the upper ends of spacing (100)
  // and count (50). Zero is left out for spacing because its lower bound is exclusive: 0 is
  // refused in the table above. The line breaks inside the raw string fall between JSON tokens,
  // where they are plain white space.
  folder.Write("scenes/Main.json", R"({"objects": [{"name": "A", "position": [100000, -100000, 0],
      "scale": [1000, -1000, 1], "components": {"Spawner": {"spacing": 100, "count": 50,
      "route": [[-10, 10], [10, -10]]}}}]})");
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db(folder.Dir(), types);
  EXPECT_EQ(db.CheckAll(), std::vector<std::string>{});
}

// One bad field must not hide the next one, nor a bad component the other components of the
// object.
TEST(AssetErrors, CheckAllReportsEveryProblemOfAFile) {
  AssetFolder folder;
  // Three separate mistakes: text for an integer, text for a number, and a component type that
  // does not exist.
  folder.Write("scenes/Main.json", SceneWith(R"({"Unit": {"lives": "x", "speed": "y"}, "Nope": {}})"));
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db(folder.Dir(), types);
  // The order is part of the expectation: "Nope" comes first although the file has it after
  // "Unit". The extra parentheses are needed because the preprocessor would otherwise split the
  // braced list at its commas into more macro arguments.
  EXPECT_EQ(db.CheckAll(), (std::vector<std::string>{
                               "assets/scenes/Main.json: /objects/0/components/Nope: unknown component type \"Nope\"",
                               "assets/scenes/Main.json: /objects/0/components/Unit/lives: expected an integer",
                               "assets/scenes/Main.json: /objects/0/components/Unit/speed: expected a number",
                           }));
}

// A scene with an error has to be refused as a whole, with the scene that was already running left
// in place.
TEST(AssetErrors, BrokenSceneIsRefusedBeforeTheWorldIsTouched) {
  AssetFolder folder;
  // The only object in this scene is "A", so the reference to "B" has no target.
  folder.Write("scenes/Other.json", SceneWith(R"({"Unit": {"lives": 1, "target": "B"}})"));
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db(folder.Dir(), types);
  test::TestWorld w;
  db.Attach(w.world);
  // Gives the world a good scene to lose. It loads although Other.json, in the same folder, is
  // broken.
  db.LoadSceneNow(w.world, "Main");
  const std::string expected = "assets/scenes/Other.json: /objects/0/components/Unit/target: no object \"B\"";
  // Tries LoadSceneNow first and LoadScene second, on the same database. Both must throw from the
  // call itself with the same message, so the second pass also shows that an earlier refusal does
  // not let the scene through later.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (attempt == 0)
        db.LoadSceneNow(w.world, "Other");
      else
        db.LoadScene(w.world, "Other");
      // Reached only if the load did not throw. It records a failure without leaving the test, so
      // the other attempt and the checks below still run.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      // The expected value is a std::string, so the texts are compared and not their addresses.
      EXPECT_EQ(e.what(), expected);
    }
  }
  // Runs a step before looking at the world, so that a scene change left waiting by the refused
  // LoadScene would show in the checks below.
  w.Step();
  // This is the check that tells the two scenes apart: the broken scene also names its object "A",
  // so finding "A" alone would not prove that Main is still there.
  EXPECT_EQ(w.world.ActiveSceneName(), "Main");
  EXPECT_NE(w.world.Find("A"), nullptr);

  // The JSON ends inside the root object, so it cannot be parsed.
  folder.Write("templates/Bad.json", "{");
  // A new database for the changed folder, so the result does not depend on what the first one had
  // already read.
  AssetDatabase db2(folder.Dir(), types);
  EXPECT_THROW(db2.LoadTemplate("Bad"), AssetError);
  // Valid JSON of a known type, but without the required "enemiesInRow"; the load has to fail on
  // the content and not on the syntax.
  folder.Write("resources/Bad2.json", R"({"type": "Wave"})");
  AssetDatabase db3(folder.Dir(), types);
  EXPECT_THROW(db3.LoadResource<test::Wave>("Bad2"), AssetError);
}

// Here the wording is left open. What must hold for each input is that the check returns at least
// one message, that the messages blame the scene file, and that loading the scene throws
// AssetError.
TEST(AssetErrors, HostileInputNeverCrashes) {
  // Builds 2000 objects, each the only child of the one before. Every level opens an object and a
  // list, so with the root's own pair the brackets nest 2 + 2 * 2000 = 4002 deep. They are closed
  // in matching order, which leaves depth as the problem and not syntax.
  const std::string deepChildren = [] {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < 2000; ++i) s += R"({"name": "n", "children": [)";
    for (int i = 0; i < 2000; ++i) s += "]}";
    return s + "]}";
  }();
  // Balanced brackets again, 100000 deep. Code that calls itself once per level could run out of
  // stack on this. It is used both as a whole file and as the value of a component field.
  const std::string deepArrays = std::string(100000, '[') + std::string(100000, ']');
  // After the deep inputs come bytes that are not valid UTF-8, then objects whose keys are known
  // but hold the wrong kind of value, and last a number below the range of a double.
  const std::string inputs[] = {
      deepChildren,
      SceneWith(R"({"Unit": {"lives": 1, "slots": )" + deepArrays + "}}"),
      deepArrays,
      "\xff\xfe garbage",
      R"({"objects": [{"name": "A", "children": {"x": 1}, "components": [1, 2]}]})",
      R"({"objects": [{"template": 5, "name": null, "tag": [], "active": "yes", "scale": {}}]})",
      SceneWith(R"({"Unit": {"lives": -1e400, "facing": [0, 0, 0, 0], "parts": [".", "", "/", "A//B"]}})"),
  };
  TypeRegistry types = test::MakeTestRegistry();
  for (const std::string& text : inputs) {
    AssetFolder folder;
    folder.Write("scenes/Main.json", text);
    AssetDatabase db(folder.Dir(), types);
    std::vector<std::string> messages = db.CheckAll();
    // Stops the test when the list is empty, since the loop below would then pass without checking
    // anything.
    ASSERT_FALSE(messages.empty());
    // The other files in the folder are valid, so a message that names one of them would put the
    // blame in the wrong place. The message is printed on failure.
    for (const std::string& m : messages) EXPECT_TRUE(m.starts_with("assets/scenes/Main.json")) << m;
    test::TestWorld w;
    // Uses the database that has just run the check, so having reported the scene's problems must
    // not make it loadable. An exception of an unrelated type fails here too.
    EXPECT_THROW(db.LoadSceneNow(w.world, "Main"), AssetError);
  }
}

}  // namespace
}  // namespace lh
