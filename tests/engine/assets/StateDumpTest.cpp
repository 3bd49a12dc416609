#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "AssetTestTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/StateDump.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using nlohmann::json;

const std::string kGameAssets = LINEHOLD_SOURCE_DIR "/tests/engine/assets/data/game/assets";

json ReadJson(const std::string& file) {
  std::ifstream in(file);
  return json::parse(in);
}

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
  SCOPED_TRACE(path);
  const json* object = DumpedObject(dump, path);
  ASSERT_NE(object, nullptr);
  if (node.contains("tag")) {
    EXPECT_EQ((*object)["tag"], node["tag"]);
  }
  if (node.contains("active")) {
    EXPECT_EQ((*object)["activeSelf"], node["active"]);
  }
  if (node.contains("scale")) {
    EXPECT_EQ((*object)["localScale"], node["scale"]);
  }
  const json components = node.value("components", json::object());
  for (const auto& [type, values] : components.items()) {
    const json* component = DumpedComponent(*object, type);
    ASSERT_NE(component, nullptr) << type;
    for (const auto& [field, value] : values.items()) {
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
  TypeRegistry types = test::MakeTestRegistry();
  AssetDatabase db{kGameAssets, types};
  test::TestWorld w;
};

TEST_F(StateDumpTest, SceneRoundTripsThroughLoadAndDump) {
  db.LoadSceneNow(w.world, "Menu");
  json dump = DumpWorld(w.world);
  json scene = ReadJson(kGameAssets + "/scenes/Menu.json");
  for (const json& node : scene["objects"])
    ExpectAuthoredValuesDumped(node, node["name"], dump, [](const std::string&, const json& v) { return v; });

  const json* camera = DumpedObject(dump, "Main Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ((*camera)["position"], json::parse("[0, 10, -8]"));
  EXPECT_NEAR((*camera)["eulerAngles"][0].get<double>(), 45, 1e-4);
  EXPECT_EQ((*camera)["activeInHierarchy"], true);
  const json* banner = DumpedObject(dump, "Canvas/Hud/Banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ((*banner)["activeInHierarchy"], false);
  EXPECT_EQ((*banner)["name"], "Banner");
  const json* unit = DumpedComponent(*DumpedObject(dump, "Commander"), "Unit");
  EXPECT_EQ((*unit)["state"], json::parse(R"({"hits": 0})")) << "runtime state apart from the fields";
  EXPECT_EQ((*unit)["fields"]["speed"].dump(), "0.1") << "shortest form of the float";
  EXPECT_TRUE((*unit)["fields"]["facing"].is_array());
}

TEST_F(StateDumpTest, TemplateRoundTripsThroughLoadInstantiateAndDump) {
  const Template& soldier = db.LoadTemplate("Soldier");
  GameObject* copy = w.world.Instantiate(soldier.Root());
  ASSERT_EQ(copy->Name(), "Soldier(Clone)");
  json dump = DumpWorld(w.world);
  json file = ReadJson(kGameAssets + "/templates/Soldier.json");
  // Paths in a template are relative to its root; the dump shows the copy's.
  std::function<json(const std::string&, const json&)> map = [&](const std::string& field, const json& v) -> json {
    auto path = [](const json& p) -> json {
      if (!p.is_string()) return p;
      return p == "." ? json("Soldier(Clone)") : json("Soldier(Clone)/" + p.get<std::string>());
    };
    if (field == "health" || field == "target") return path(v);
    if (field == "parts") {
      json out = json::array();
      for (const json& p : v) out.push_back(path(p));
      return out;
    }
    if (field == "slots") {
      json out = v;
      for (json& s : out) s["holder"] = path(s["holder"]);
      return out;
    }
    return v;
  };
  ExpectAuthoredValuesDumped(file, "Soldier(Clone)", dump, map);
  const json* unit = DumpedComponent(*DumpedObject(dump, "Soldier(Clone)"), "Unit");
  EXPECT_EQ((*unit)["fields"]["prefab"], "Soldier");
  EXPECT_EQ((*unit)["fields"]["wave"], "Wave1");
  EXPECT_EQ((*unit)["fields"]["title"], "") << "an unset field dumps its default";
}

TEST(StateDump, FloatsAreShortestRoundTrip) {
  const float values[] = {0.1f, 1.0f / 3.0f, 1e-7f, 16777216.0f, -2.5f, 3.4028235e38f, 1.17549435e-38f};
  for (float v : values) {
    std::string text = FloatToJson(v).dump();
    EXPECT_EQ(std::stof(text), v) << text;
    EXPECT_LE(text.size(), 15u) << text;
  }
  EXPECT_EQ(FloatToJson(0.1f).dump(), "0.1");
  EXPECT_EQ(FloatToJson(2.0f).dump(), "2.0");
  EXPECT_TRUE(FloatToJson(std::numeric_limits<float>::infinity()).is_null());
}

TEST(StateDump, ValuesOfEveryKind) {
  test::TestWorld w;
  GameObject* a = w.world.CreateObject("A");
  GameObject* b = w.world.CreateObject("B", &a->transform());
  auto* unit = b->AddComponent<test::Unit>();
  unit->mood = test::Mood::MOVE;
  unit->target = a;
  unit->health = b->AddComponent<test::Health>();
  unit->parts = {a, nullptr};
  unit->offset = Vec2(0.25f, 1);
  unit->tint = Color(1, 0, 0, 0.5f);
  unit->facing = Quat::Euler(0, 90, 0);
  const TypeInfo& type = TypeOf<test::Unit>();
  auto field = [&](const char* name) {
    const FieldInfo* f = type.FindField(name);
    return ValueToJson(*f->type, f->address(static_cast<Component*>(unit)));
  };
  EXPECT_EQ(field("mood"), "MOVE");
  EXPECT_EQ(field("target"), "A");
  EXPECT_EQ(field("health"), "A/B");
  EXPECT_EQ(field("parts"), json::parse(R"(["A", null])"));
  EXPECT_EQ(field("offset"), json::parse("[0.25, 1]"));
  EXPECT_EQ(field("tint"), json::parse("[1, 0, 0, 0.5]"));
  EXPECT_NEAR(field("facing")[1].get<double>(), 90, 1e-3);
  EXPECT_TRUE(field("wave").is_null());
  EXPECT_TRUE(field("prefab").is_null());

  GameObject* c = w.world.CreateObject("C");
  unit->target = c;
  w.world.DestroyImmediate(c);
  EXPECT_TRUE(field("target").is_null()) << "a reference to a destroyed object dumps as null";

  json dump = DumpWorld(w.world);
  ASSERT_EQ(dump["objects"].size(), 2u);
  EXPECT_EQ(dump["objects"][0]["path"], "A");
  EXPECT_EQ(dump["objects"][1]["path"], "A/B");
  EXPECT_EQ(dump["objects"][1]["components"][0]["fields"]["mood"], "MOVE");
}

}  // namespace
}  // namespace lh
