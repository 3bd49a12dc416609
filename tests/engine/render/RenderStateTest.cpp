/*
 * Checks the render components and resources as plain state, without drawing anything. A mesh
 * renderer draws its shared material until material() is first called, which gives it a copy of
 * its own, and the world dump reports whichever of the two is in use. Line renderers are checked
 * for how their point list reacts to resizing and bad indices, and the registry for the types it
 * receives. Dump checks read the object at index 0, so those tests create just one object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Ray.h"
#include "engine/assets/StateDump.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

using test::TestWorld;

TEST(Ray, GetPointWalksAlongTheDirection) {
  const Ray ray(Vec3(1, 2, 3), Vec3(0, -1, 0));
  EXPECT_EQ(ray.GetPoint(0), Vec3(1, 2, 3));
  // From y = 2, walking 2.5 down gives 2 - 2.5 = -0.5.
  EXPECT_EQ(ray.GetPoint(2.5f), Vec3(1, -0.5f, 3));
}

TEST(MeshRenderer, OwnMaterialIsACopyThatNothingElseSees) {
  TestWorld w;
  Material team;
  team.SetIdentity("Team", &TypeOf<Material>());
  team.color = Color::Blue();
  team.shader = Material::kUnlitAlphaWithFade;
  MeshRenderer* a = w.world.CreateObject("a")->AddComponent<MeshRenderer>();
  MeshRenderer* b = w.world.CreateObject("b")->AddComponent<MeshRenderer>();
  a->sharedMaterial.resource = &team;
  b->sharedMaterial.resource = &team;
  EXPECT_FALSE(a->HasOwnMaterial());
  // Asking what is drawn does not make a copy; only material() does.
  EXPECT_EQ(a->DrawnMaterial(), &team);

  // The reference stays bound to the renderer's copy, so the writes below change what a draws
  // while team and b keep their blue.
  Material& own = a->material();
  EXPECT_TRUE(a->HasOwnMaterial());
  EXPECT_EQ(&a->material(), &own);  // made once
  EXPECT_EQ(own.color, Color::Blue());
  EXPECT_EQ(own.shader, Material::kUnlitAlphaWithFade);
  EXPECT_TRUE(own.IsTransparent());
  own.color = Color::Red();
  EXPECT_EQ(team.color, Color::Blue());
  EXPECT_EQ(b->DrawnMaterial(), &team);
  EXPECT_EQ(a->DrawnMaterial(), &own);
  EXPECT_EQ(own.Name(), "Team (Instance)");

  // A copy of the object shares the material again until it asks for its own.
  MeshRenderer* c = w.world.Instantiate(*a);
  // Instantiate carries over the shared reference but not the private copy, so the red set on a
  // does not reach c.
  EXPECT_FALSE(c->HasOwnMaterial());
  EXPECT_EQ(c->DrawnMaterial(), &team);

  MeshRenderer* bare = w.world.CreateObject("bare")->AddComponent<MeshRenderer>();
  EXPECT_EQ(bare->DrawnMaterial(), nullptr);
  // With no shared material to copy from, material() still returns a usable one, with the standard
  // shader.
  EXPECT_EQ(bare->material().shader, Material::kStandard);
}

// The state of the first component of an object in the world's dump.
nlohmann::json DumpedState(const World& world, std::size_t objectIndex) {
  return DumpWorld(world)["objects"][objectIndex]["components"][0]["state"];
}

// What the renderer blends and what it lights: the unlit shader is always
// blended; any other shader is blended once its alpha drops below 1 but stays lit.
TEST(Material, TransparentByShaderOrAlphaUnlitByShaderOnly) {
  struct Case {
    const char* shader;
    float alpha;
    bool transparent, unlit;
  };
  // The 0.99 case shows that any alpha below 1 counts as transparent, and that an unknown shader
  // name is treated as lit.
  for (const Case& c : {Case{Material::kStandard, 1, false, false}, Case{Material::kStandard, 0.5f, true, false},
                        Case{Material::kUnlitAlphaWithFade, 1, true, true},
                        Case{Material::kUnlitAlphaWithFade, 0.2f, true, true}, Case{"Custom/Other", 0.99f, true, false}}) {
    SCOPED_TRACE(std::string(c.shader) + " alpha " + std::to_string(c.alpha));
    Material m;
    m.shader = c.shader;
    m.color.a = c.alpha;
    EXPECT_EQ(m.IsTransparent(), c.transparent);
    EXPECT_EQ(m.IsUnlit(), c.unlit);
  }
}

TEST(MeshRenderer, DumpShowsTheMaterialItDraws) {
  TestWorld w;
  Material team;
  team.SetIdentity("Team", &TypeOf<Material>());
  team.color = Color(0, 0, 1, 0.5f);
  team.shader = Material::kUnlitAlphaWithFade;
  MeshRenderer* renderer = w.world.CreateObject("a")->AddComponent<MeshRenderer>();
  EXPECT_EQ(DumpedState(w.world, 0)["material"].dump(), "null") << "nothing to draw with";

  renderer->sharedMaterial.resource = &team;
  // The comparison is on exact text. The colour parts are values a float holds exactly, so they
  // print without rounding digits, and the keys come in alphabetical order.
  EXPECT_EQ(DumpedState(w.world, 0)["material"].dump(),
            R"({"color":[0.0,0.0,1.0,0.5],"shader":"Unlit/UnlitAlphaWithFade"})");

  // This first call makes the copy and the next line changes the same one. The dump then shows red
  // and the standard shader although sharedMaterial still points to team.
  renderer->material().color = Color::Red();
  renderer->material().shader = Material::kStandard;
  EXPECT_EQ(DumpedState(w.world, 0)["material"].dump(), R"({"color":[1.0,0.0,0.0,1.0],"shader":"Standard"})")
      << "its own copy once it has one";
}

TEST(LineRenderer, DumpShowsThePointCount) {
  TestWorld w;
  LineRenderer* line = w.world.CreateObject("Stroke")->AddComponent<LineRenderer>();
  EXPECT_EQ(DumpedState(w.world, 0)["positionCount"], 0);
  line->SetPositions(std::vector<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1)});
  EXPECT_EQ(DumpedState(w.world, 0)["positionCount"], 3);
}

TEST(LineRenderer, PositionsGrowShrinkAndIgnoreBadIndices) {
  TestWorld w;
  GameObject* o = w.world.CreateObject("Stroke");
  LineRenderer* line = o->AddComponent<LineRenderer>();
  const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1)};
  line->SetPositions(points);
  EXPECT_EQ(line->positionCount(), 3);
  line->SetPositionCount(5);
  EXPECT_EQ(line->GetPosition(4), Vec3(1, 0, 1));  // grown with the last point
  line->SetPositionCount(2);
  EXPECT_EQ(line->positionCount(), 2);
  // With two points the valid indices are 0 and 1. SetPosition refuses 2 and -1 by returning false
  // and does not grow the list.
  EXPECT_TRUE(line->SetPosition(1, Vec3(5, 0, 5)));
  EXPECT_FALSE(line->SetPosition(2, Vec3(9, 9, 9)));
  EXPECT_FALSE(line->SetPosition(-1, Vec3(9, 9, 9)));
  // A negative count is taken as zero, and reading from the empty list then gives the zero vector.
  line->SetPositionCount(-3);
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_EQ(line->GetPosition(0), Vec3());

  line->SetPositions(points);
  // Points are now relative to the object, so WorldPositions has to apply its transform: (1, 0, 1)
  // moved by (0, 2, 0) is (1, 2, 1).
  line->useWorldSpace = false;
  o->transform().SetPosition(Vec3(0, 2, 0));
  std::vector<Vec3> world;
  line->WorldPositions(world);
  ASSERT_EQ(world.size(), 3u);
  EXPECT_EQ(world[2], Vec3(1, 2, 1));
}

TEST(RenderTypes, RegistersOnlyTheStateTypes) {
  TypeRegistry registry;
  RegisterRenderTypes(registry);
  ASSERT_NE(registry.Find("MeshRenderer"), nullptr);
  EXPECT_EQ(registry.Find("Material")->category, TypeCategory::Resource);
  EXPECT_NE(registry.Find("LineRenderer"), nullptr);
  // Camera is registered separately by RegisterCameraTypes, so a registry filled only here does
  // not know it.
  EXPECT_EQ(registry.Find("Camera"), nullptr);
  ASSERT_NE(registry.Find("RenderTexture"), nullptr);
  EXPECT_EQ(registry.Find("RenderTexture")->category, TypeCategory::Resource);
  const FieldInfo* mesh = registry.Find("MeshRenderer")->FindField("mesh");
  ASSERT_NE(mesh, nullptr);
  // Adding or removing a mesh kind changes this count.
  EXPECT_EQ(mesh->type->enumEntries.size(), 6u);
}

}  // namespace
}  // namespace lh
