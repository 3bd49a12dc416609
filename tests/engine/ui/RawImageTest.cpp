// The RawImage widget: what scenes call it, that it names the same render
// texture as the camera drawing into it, and that it catches the pointer like
// any graphic.
#include "engine/ui/RawImage.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "support/ScratchAssets.h"

namespace lh {
namespace {

TEST(RawImage, IsAGraphicWithATextureField) {
  TypeRegistry registry;
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  const TypeInfo* type = registry.Find("RawImage");
  ASSERT_NE(type, nullptr);
  for (const char* field : {"color", "raycastTarget", "texture"})
    EXPECT_NE(type->FindField(field), nullptr) << field;
  EXPECT_TRUE(type->IsA(TypeOf<Graphic>()));
  const TypeInfo* texture = registry.Find("RenderTexture");
  ASSERT_NE(texture, nullptr);
  for (const char* field : {"width", "height"}) EXPECT_NE(texture->FindField(field), nullptr) << field;
}

// The map panel of a scene: a top-down camera drawing into "FieldMap" and a
// RawImage showing "FieldMap" are given one and the same texture, of the
// size the resource file says.
TEST(RawImage, SceneNamesTheSameTextureForTheCameraAndTheWidget) {
  test::ScratchAssets folder("lh_rawimage");
  folder.Write("scenes.json", R"({"scenes": ["Field"]})");
  folder.Write("resources/FieldMap.json", R"({"type": "RenderTexture", "width": 320, "height": 200})");
  folder.Write("scenes/Field.json", R"({"objects": [
    {"name": "MapCamera", "position": [0, 30, 0], "rotation": [90, 0, 0],
     "components": {"Camera": {"orthographic": true, "orthographicSize": 12, "targetTexture": "FieldMap"}}},
    {"name": "Canvas", "components": {"RectTransform": {}, "Canvas": {}},
     "children": [{"name": "Map", "components": {"RectTransform": {}, "RawImage": {"texture": "FieldMap"}}}]}
  ]})");
  TypeRegistry types;
  RegisterCameraTypes(types);
  RegisterRenderTypes(types);
  RegisterUiTypes(types);
  test::TestWorld w;
  AssetDatabase db(folder.Dir(), types);
  db.Attach(w.world);
  db.LoadSceneNow(w.world, "Field");
  const Camera* camera = w.world.Find("MapCamera")->GetComponent<Camera>();
  const RawImage* image = w.world.Find("Map")->GetComponent<RawImage>();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->texture);
  EXPECT_EQ(image->texture.Get(), camera->targetTexture.Get());
  EXPECT_EQ(image->texture->width, 320);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 12);
  EXPECT_EQ(camera->pixelWidth(), 320) << "the camera's picture is the texture's";
  EXPECT_EQ(camera->pixelHeight(), 200);
  w.world.RemoveSystem(&db);
}

class RawImageUi : public test::UiFixture {};

TEST_F(RawImageUi, CatchesThePointerLikeAnImageUnlessToldNotTo) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* map = Widget("Map", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(200, 100));
  auto* image = map->AddComponent<RawImage>();
  std::vector<Graphic*> hits;
  ui.RaycastAll(Screen(Vec2(90, 40)), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], image);
  ui.RaycastAll(Screen(Vec2(110, 0)), hits);
  EXPECT_TRUE(hits.empty()) << "outside its rectangle";
  image->raycastTarget = false;
  ui.RaycastAll(Screen(Vec2(0, 0)), hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace lh
