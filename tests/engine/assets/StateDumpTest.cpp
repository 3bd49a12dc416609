/*
 * Checks what DumpWorld, ValueToJson and FloatToJson write for a live world. Two tests load
 * authored files, dump the resulting world and walk the file's object tree against the dump; the
 * others build objects in code and compare single values. A dump holds a flat list of objects
 * identified by path, each with its components, whose authored values sit under "fields" and
 * runtime or computed ones under "state". The helpers find entries in that list and return
 * pointers into it, so the dump has to outlive them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AssetTestTypes.h"
#include "common/Event.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/StateDump.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using nlohmann::json;

// A base type: its dump-only values come first in what derived types show.
class Watched : public Component {
 public:
  Event OnHit;
  static void Describe(TypeBuilder<Watched>& t) {
    t.Name("Watched");
    t.Event<&Watched::OnHit>("OnHit");
  }
};

// Anything with Size and ActiveCount dumps as a pool.
struct FakePool {
  // The order matters, since the tests use aggregate initialization: FakePool{50, 3} means size 50
  // with 3 active.
  int size = 0, active = 0;
  int Size() const { return size; }
  int ActiveCount() const { return active; }
};

// A record whose computed value shows inside lists and behind pointers.
struct Reading {
  // Reading{2.5f} sets this member by aggregate initialization, which a user-declared constructor
  // would rule out.
  float level = 0;
  // The cast drops any fraction: a level of 2.5 gives 5, and 1.5 gives 3.
  int Doubled() const { return static_cast<int>(level * 2); }
  static void Describe(TypeBuilder<Reading>& t) {
    t.Name("Reading");
    t.State<&Reading::level>("level");
    t.Computed<&Reading::Doubled>("doubled");
  }
};

// One dump-only value of each way of declaring one.
class Gauge : public Watched {
 public:
  int count = 0;
  std::optional<Vec3> aim;
  // Not owned. The dump shows the path of the object the component sits on, or null.
  Component* holder = nullptr;
  std::unique_ptr<FakePool> pool;
  // Not owned either; the record pointed to has to live until the dump is taken.
  const Reading* lastReading = nullptr;
  std::vector<Reading> readings;
  float stored = 0;    // shown as an int while whole
  bool whole = false;  // what stored holds
  EventOf<int> onChanged;

  int Twice() const { return count * 2; }
  std::optional<Vec3> Aim() const { return aim; }
  // Lends the pool without giving up ownership, and is null until one has been made.
  const FakePool* Pool() const { return pool.get(); }
  // The alternative held decides how the number prints: a stored 2 gives "2" when whole is set and
  // would print as a float otherwise.
  std::variant<float, int> Stored() const {
    if (whole) return static_cast<int>(std::lround(stored));
    return stored;
  }

  static void Describe(TypeBuilder<Gauge>& t) {
    // Brings in the entries of Watched before this type adds its own, and the last test expects
    // OnHit at the front of the computed list.
    t.Inherits<Watched>();
    t.Name("Gauge");
    t.Field<&Gauge::count>("count");
    // The name "stored" is registered twice, here for the member and below for the getter. The
    // dump shows the getter's value, while the member can still be found through FindField.
    t.State<&Gauge::stored>("stored");
    t.State<&Gauge::readings>("readings");
    t.Computed<&Gauge::Twice>("twice");
    t.Computed<&Gauge::Aim>("aim");
    t.Computed<&Gauge::holder>("holder");
    t.Computed<&Gauge::lastReading>("lastReading");
    t.Computed<&Gauge::Stored>("stored");
    // Registers a static function that takes the component, not a member function. It can be
    // private because Describe belongs to the same class.
    t.Computed<&Label>("label");
    t.Pool<&Gauge::Pool>("pool");
    t.Event<&Gauge::onChanged>("onChanged");
  }

 private:
  static std::string Label(const Gauge& g) { return "count " + std::to_string(g.count); }
};

// LINEHOLD_SOURCE_DIR has to be a string literal, because it is joined to the path by literal
// concatenation.
const std::string kGameAssets = LINEHOLD_SOURCE_DIR "/tests/engine/assets/data/game/assets";

// A file that cannot be opened reads as empty input, on which json::parse throws, so a missing
// file fails the test instead of yielding an empty value.
json ReadJson(const std::string& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// Takes the full path from the root, such as "Canvas/Hud/Banner". The result points into dump and
// is null when no object has that path.
const json* DumpedObject(const json& dump, const std::string& path) {
  for (const json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

const json* DumpedComponent(const json& object, const std::string& type) {
  for (const json& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// Every value written in an object tree of a file, compared with the dump;
// mapRef turns a reference as written into the path the dump shows.
void ExpectAuthoredValuesDumped(const json& node, const std::string& path, const json& dump,
                                const std::function<json(const std::string& field, const json&)>& map) {
  // The recursion nests these traces, so a failure deep in the tree lists each ancestor's path as
  // well.
  SCOPED_TRACE(path);
  const json* object = DumpedObject(dump, path);
  // A fatal failure returns from this call only. The caller goes on with the next sibling.
  ASSERT_NE(object, nullptr);
  // Keys the file leaves out are skipped, so defaults are not checked by this walk.
  if (node.contains("tag")) {
    EXPECT_EQ((*object)["tag"], node["tag"]);
  }
  if (node.contains("active")) {
    // The file's "active" is the object's own switch, so it is compared with activeSelf and not
    // with the value that depends on the parents.
    EXPECT_EQ((*object)["activeSelf"], node["active"]);
  }
  if (node.contains("scale")) {
    EXPECT_EQ((*object)["localScale"], node["scale"]);
  }
  // Kept in a named variable because items() refers to the object it is called on, and a temporary
  // in the loop header could be gone before the first pass.
  const json components = node.value("components", json::object());
  for (const auto& [type, values] : components.items()) {
    const json* component = DumpedComponent(*object, type);
    ASSERT_NE(component, nullptr) << type;
    for (const auto& [field, value] : values.items()) {
      // The switch "enabled" is written among the fields in a file, but the dump puts it on the
      // component itself, beside "fields".
      if (field == "enabled")
        EXPECT_EQ((*component)["enabled"], value);
      else
        EXPECT_EQ((*component)["fields"][field], map(field, value)) << type << "." << field;
    }
  }
  const json children = node.value("children", json::array());
  for (const json& child : children)
    ExpectAuthoredValuesDumped(child, path + "/" + child["name"].get<std::string>(), dump, map);
}

class StateDumpTest : public ::testing::Test {
 protected:
  // Members are built in this order: db needs types, and the world, declared last, is destroyed
  // first.
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db{kGameAssets, types};
  test::TestWorld w;
};

TEST_F(StateDumpTest, SceneRoundTripsThroughLoadAndDump) {
  db.LoadSceneNow(w.world, "Menu");
  json dump = DumpWorld(w.world);
  json scene = ReadJson(kGameAssets + "/scenes/Menu.json");
  // A root object's path is just its name. References in a scene file are already written as the
  // dump shows them, so the mapping returns each value unchanged.
  for (const json& node : scene["objects"])
    ExpectAuthoredValuesDumped(node, node["name"], dump, [](const std::string&, const json& v) { return v; });

  const json* camera = DumpedObject(dump, "Main Camera");
  ASSERT_NE(camera, nullptr);
  // The JSON library compares integers and floats by value, so the parsed 10 equals a dumped 10.0.
  EXPECT_EQ((*camera)["position"], json::parse("[0, 10, -8]"));
  EXPECT_NEAR((*camera)["eulerAngles"][0].get<double>(), 45, 1e-4);
  EXPECT_EQ((*camera)["activeInHierarchy"], true);
  const json* banner = DumpedObject(dump, "Canvas/Hud/Banner");
  ASSERT_NE(banner, nullptr);
  // Shows the effective state, which the walk above does not compare.
  EXPECT_EQ((*banner)["activeInHierarchy"], false);
  EXPECT_EQ((*banner)["name"], "Banner");
  const json* unit = DumpedComponent(*DumpedObject(dump, "Commander"), "Unit");
  EXPECT_EQ((*unit)["state"], json::parse(R"({"hits": 0})")) << "runtime state apart from the fields";
  // Compares the text, because a float 0.1 widened to double would print as 0.10000000149011612.
  EXPECT_EQ((*unit)["fields"]["speed"].dump(), "0.1") << "shortest form of the float";
  EXPECT_TRUE((*unit)["fields"]["facing"].is_array());
}

TEST_F(StateDumpTest, TemplateRoundTripsThroughLoadInstantiateAndDump) {
  const Template& soldier = db.LoadTemplate("Soldier");
  // Instantiates the template's root directly, with no scene loaded, so the world's content comes
  // from this one template.
  GameObject* copy = w.world.Instantiate(soldier.Root());
  ASSERT_EQ(copy->Name(), "Soldier(Clone)");
  json dump = DumpWorld(w.world);
  json file = ReadJson(kGameAssets + "/templates/Soldier.json");
  // Paths in a template are relative to its root; the dump shows the copy's.
  std::function<json(const std::string&, const json&)> map = [&](const std::string& field, const json& v) -> json {
    // Turns "." into "Soldier(Clone)" and a path such as "Body" into "Soldier(Clone)/Body". A null
    // reference is not a string and passes through unchanged.
    auto path = [](const json& p) -> json {
      if (!p.is_string()) return p;
      return p == "." ? json("Soldier(Clone)") : json("Soldier(Clone)/" + p.get<std::string>());
    };
    // These names are the Unit fields that refer to objects or components. A new field of that
    // kind in the template needs a case here too.
    if (field == "health" || field == "target") return path(v);
    if (field == "parts") {
      json out = json::array();
      for (const json& p : v) out.push_back(path(p));
      return out;
    }
    // Only the holder of each slot is a reference; the record's other values stay as written.
    if (field == "slots") {
      json out = v;
      for (json& s : out) s["holder"] = path(s["holder"]);
      return out;
    }
    // Resources and templates are dumped by name, which is the form the file uses, so they need no
    // mapping.
    return v;
  };
  ExpectAuthoredValuesDumped(file, "Soldier(Clone)", dump, map);
  const json* unit = DumpedComponent(*DumpedObject(dump, "Soldier(Clone)"), "Unit");
  EXPECT_EQ((*unit)["fields"]["prefab"], "Soldier");
  EXPECT_EQ((*unit)["fields"]["wave"], "Wave1");
  EXPECT_EQ((*unit)["fields"]["title"], "") << "an unset field dumps its default";
}

TEST(StateDump, FloatsAreShortestRoundTrip) {
  // Covers a value with no exact binary form, a third, tiny and huge magnitudes and a negative
  // number.
  const float values[] = {0.1f, 1.0f / 3.0f, 1e-7f, 16777216.0f, -2.5f, 3.4028235e38f, 1.17549435e-38f};
  for (float v : values) {
    std::string text = FloatToJson(v).dump();
    // Exact equality is intended: reading the text back has to give the same float, bit for bit,
    // for these values.
    EXPECT_EQ(std::stof(text), v) << text;
    // Catches text with a double's digits: 0.1f widened to double takes 19 characters.
    EXPECT_LE(text.size(), 15u) << text;
  }
  EXPECT_EQ(FloatToJson(0.1f).dump(), "0.1");
  // A whole float keeps its ".0", which tells it from an integer in the text.
  EXPECT_EQ(FloatToJson(2.0f).dump(), "2.0");
  // JSON has no notation for infinity, so null stands in for it.
  EXPECT_TRUE(FloatToJson(std::numeric_limits<float>::infinity()).is_null());
}

TEST(StateDump, ValuesOfEveryKind) {
  test::TestWorld w;
  GameObject* a = w.world.CreateObject("A");
  GameObject* b = w.world.CreateObject("B", &a->transform());
  auto* unit = b->AddComponent<test::Unit>();
  unit->mood = test::Mood::MOVE;
  unit->target = a;
  // Health goes on after Unit, which leaves Unit as the first component of B. The last check of
  // this test relies on that.
  unit->health = b->AddComponent<test::Health>();
  unit->parts = {a, nullptr};
  unit->offset = Vec2(0.25f, 1);
  unit->tint = Color(1, 0, 0, 0.5f);
  unit->facing = Quat::Euler(0, 90, 0);
  const TypeInfo& type = TypeOf<test::Unit>();
  // Reads the member through its FieldInfo at the moment of the call, so the same lambda gives "A"
  // for target now and null after C is destroyed.
  auto field = [&](const char* name) {
    const FieldInfo* f = type.FindField(name);
    return ValueToJson(*f->type, f->address(static_cast<Component*>(unit)));
  };
  EXPECT_EQ(field("mood"), "MOVE");
  EXPECT_EQ(field("target"), "A");
  EXPECT_EQ(field("health"), "A/B");
  // An empty entry keeps its place in the list as null instead of being dropped.
  EXPECT_EQ(field("parts"), json::parse(R"(["A", null])"));
  EXPECT_EQ(field("offset"), json::parse("[0.25, 1]"));
  EXPECT_EQ(field("tint"), json::parse("[1, 0, 0, 0.5]"));
  // Rotations appear as Euler angles, so 90 degrees about y lands at index 1. The tolerance allows
  // for the conversion from the quaternion.
  EXPECT_NEAR(field("facing")[1].get<double>(), 90, 1e-3);
  EXPECT_TRUE(field("wave").is_null());
  EXPECT_TRUE(field("prefab").is_null());

  GameObject* c = w.world.CreateObject("C");
  unit->target = c;
  // Destroys C at once, so no frame has to pass before the reference reads as null.
  w.world.DestroyImmediate(c);
  EXPECT_TRUE(field("target").is_null()) << "a reference to a destroyed object dumps as null";

  json dump = DumpWorld(w.world);
  // A and B are left, with the parent listed ahead of its child.
  ASSERT_EQ(dump["objects"].size(), 2u);
  EXPECT_EQ(dump["objects"][0]["path"], "A");
  EXPECT_EQ(dump["objects"][1]["path"], "A/B");
  EXPECT_EQ(dump["objects"][1]["components"][0]["fields"]["mood"], "MOVE");
}

TEST(StateDump, DumpOnlyValuesShowTheirCurrentValue) {
  // Declared outside the cases because lastReading only points at it and it must still exist when
  // the world is dumped.
  const Reading last{2.5f};
  struct Case {
    const char* what;
    std::function<void(Gauge&, Component& other)> set;
    const char* key;
    const char* shown;  // the dump's text of state[key]
  };
  // The expected texts list keys alphabetically, as the JSON library's default object sorts them:
  // "doubled" comes before "level".
  const Case cases[] = {
      {"a getter's result", [](Gauge& g, Component&) { g.count = 3; }, "twice", "6"},
      {"a function of the type", [](Gauge& g, Component&) { g.count = 3; }, "label", R"("count 3")"},
      {"an empty optional is null", [](Gauge&, Component&) {}, "aim", "null"},
      {"an optional's value", [](Gauge& g, Component&) { g.aim = Vec3(1, 0.5f, -2); }, "aim", "[1.0,0.5,-2.0]"},
      {"a null component pointer", [](Gauge&, Component&) {}, "holder", "null"},
      {"a component pointer is its object's path", [](Gauge& g, Component& other) { g.holder = &other; }, "holder",
       R"("Root/Other")"},
      {"a null record pointer", [](Gauge&, Component&) {}, "lastReading", "null"},
      {"a record behind a pointer, with its own computed value",
       [&last](Gauge& g, Component&) { g.lastReading = &last; }, "lastReading", R"({"doubled":5,"level":2.5})"},
      {"records in a list keep their computed values",
       [](Gauge& g, Component&) {
         // Doubling gives 1 for 0.5 and 3 for 1.5, so each element shows its own computed value.
         g.readings = {{0.5f}, {1.5f}};
       },
       "readings", R"([{"doubled":1,"level":0.5},{"doubled":3,"level":1.5}])"},
      {"a variant holding a float", [](Gauge& g, Component&) { g.stored = 0.25f; }, "stored", "0.25"},
      {"a variant holding an int shows in its place of the field",
       [](Gauge& g, Component&) {
         g.stored = 2;
         g.whole = true;
       },
       "stored", "2"},
      {"a pool not made yet is null", [](Gauge&, Component&) {}, "pool", "null"},
      {"a pool's size and use",
       [](Gauge& g, Component&) {
         g.pool = std::make_unique<FakePool>(FakePool{50, 3});
       },
       "pool", R"({"active":3,"size":50})"},
      {"an event with no listener", [](Gauge&, Component&) {}, "onChanged", R"({"handlers":0})"},
      {"an event counts its listeners",
       [](Gauge& g, Component&) {
         g.onChanged.Subscribe([](int) {});
         // Three listeners are added and the middle one is removed by its handle, which leaves the
         // expected count of 2.
         const auto gone = g.onChanged.Subscribe([](int) {});
         g.onChanged.Subscribe([](int) {});
         g.onChanged.Unsubscribe(gone);
       },
       "onChanged", R"({"handlers":2})"},
      {"a base type's event", [](Gauge& g, Component&) { g.OnHit.Subscribe([] {}); }, "OnHit", R"({"handlers":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps values set by one from showing in the next.
    test::TestWorld w;
    GameObject* root = w.world.CreateObject("Root");
    Gauge* gauge = root->AddComponent<Gauge>();
    // A child of Root, which is where the expected holder path "Root/Other" comes from.
    Component* other = w.world.CreateObject("Other", &root->transform())->AddComponent<Watched>();
    c.set(*gauge, *other);
    const json dump = DumpWorld(w.world);
    const json* entry = DumpedComponent(*DumpedObject(dump, "Root"), "Gauge");
    ASSERT_NE(entry, nullptr);
    // Checked first because reading a missing key from a const JSON object is not allowed. The
    // plain failure with continue lets the remaining cases run, where an ASSERT would end the
    // test.
    if (!(*entry)["state"].contains(c.key)) {
      ADD_FAILURE() << "no " << c.key << " in the state";
      continue;
    }
    // Compares text, not values, since 2 and 2.0 are equal as JSON numbers but differ in print.
    EXPECT_EQ((*entry)["state"][c.key].dump(), c.shown);
    EXPECT_FALSE((*entry)["fields"].contains(c.key)) << "dump-only values are state";
  }
}

TEST(StateDump, ComputedValueNamedLikeAFieldLeavesTheFieldForEverythingElse) {
  const TypeInfo& type = TypeOf<Gauge>();
  const FieldInfo* stored = type.FindField("stored");
  ASSERT_NE(stored, nullptr) << "still found by name";
  // The getter of the same name takes the field's place in the dump, and nothing else about the
  // field's lookup changes.
  EXPECT_FALSE(stored->Dumped());
  EXPECT_NE(type.FindComputed("stored"), nullptr);
  EXPECT_TRUE(type.FindField("count")->Dumped()) << "other fields stay in the dump";
  ASSERT_FALSE(type.computed.empty());
  EXPECT_STREQ(type.computed.front().name, "OnHit") << "the base type's values come first";
}

}  // namespace
}  // namespace lh
