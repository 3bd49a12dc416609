// A battle drawn into a real OpenGL context (SDL's offscreen driver when there
// is no display): troops of one make share their draws, so a battle of 250 a
// side takes as many draws as one of 10 (the sun's shadow maps and the health
// bars too), and each troop still shows its own colour. Skipped when no
// context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/GraphicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/SdlWindow.h"
#include "TestWindow.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WindowShell.h"
#include "engine/window/WorldRenderer.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

constexpr int kW = 400, kH = 240;

class BatchedDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error = test::OpenTestWindow(window, kW, kH);
    if (!error.empty()) GTEST_SKIP() << "no OpenGL context: " << error;
    ASSERT_TRUE(gl.Init(error)) << error;
    ASSERT_TRUE(painter.Init(ShellOptions().fontPath, error)) << error;
    w.world.SetScreenSize(kW, kH);
    w.world.AddSystem(&settings);
    ui.Attach(w.world);
    // the placement camera's view of the field
    GameObject* eye = w.world.CreateObject("Camera");
    eye->SetTag(Camera::kMainCameraTag);
    eye->transform().SetPosition(Vec3(24, 14, 0));
    eye->transform().SetEulerAngles(Vec3(40, -90, 0));
    camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 55;
    camera->farClipPlane = 200;
    blue.color = Color(0.15f, 0.3f, 0.9f, 1);
    red.color = Color(0.9f, 0.15f, 0.15f, 1);
    skin.color = Color(1, 0.8f, 0.65f, 1);
    steel.color = Color(0.8f, 0.82f, 0.86f, 1);
    grass.color = Color(0.4f, 0.7f, 0.3f, 1);
    Part(nullptr, "Ground", PrimitiveMesh::Cube, Vec3(0, -0.5f, 0), Vec3(60, 1, 40), grass);
  }
  void TearDown() override {
    worldRenderer.Release();
    painter.Shutdown();
    gl.Shutdown();
    window.Close();
  }

  MeshRenderer* Part(GameObject* troop, const char* name, PrimitiveMesh mesh, Vec3 position, Vec3 scale,
                     Material& material) {
    GameObject* o = w.world.CreateObject(name, troop ? &troop->transform() : nullptr);
    o->transform().SetLocalPosition(position);
    o->transform().SetLocalScale(scale);
    auto* renderer = o->AddComponent<MeshRenderer>();
    renderer->mesh = mesh;
    renderer->sharedMaterial.resource = &material;
    return renderer;
  }
  // A troop as the game's templates build one: body and belt, head and
  // helmet, a blade and a shield, and a health bar over its head (a
  // world-space canvas of 90 × 12 at a hundredth of a metre per unit).
  GameObject* Troop(Vec3 at, Material& team) {
    GameObject* troop = w.world.CreateObject("Troop");
    troops.push_back(troop);
    troop->transform().SetPosition(at);
    bodies.push_back(Part(troop, "Body", PrimitiveMesh::Capsule, Vec3(0, 1, 0), Vec3(0.6f, 0.5f, 0.6f), team));
    Part(troop, "Belt", PrimitiveMesh::Cylinder, Vec3(0, 0.9f, 0), Vec3(0.65f, 0.05f, 0.65f), steel);
    Part(troop, "Head", PrimitiveMesh::Sphere, Vec3(0, 1.75f, 0), Vec3(0.4f, 0.4f, 0.4f), skin);
    Part(troop, "Helmet", PrimitiveMesh::Sphere, Vec3(0, 1.85f, 0), Vec3(0.42f, 0.25f, 0.42f), steel);
    Part(troop, "Blade", PrimitiveMesh::Cube, Vec3(0.1f, 1, 0.45f), Vec3(0.05f, 0.1f, 0.7f), steel);
    Part(troop, "Shield", PrimitiveMesh::Cube, Vec3(0.1f, 1, -0.4f), Vec3(0.4f, 0.5f, 0.08f), team);
    GameObject* bar = w.world.CreateObject("Health", &troop->transform());
    bar->transform().SetLocalPosition(Vec3(0, 2.3f, 0));
    bar->transform().SetLocalScale(Vec3(0.01f, 0.01f, 0.01f));
    bar->transform().SetEulerAngles(Vec3(40, -90, 0));  // facing the camera
    auto* rt = bar->AddComponent<RectTransform>();
    rt->sizeDelta = Vec2(90, 12);
    bar->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    for (const char* name : {"Background", "Fill"}) {
      GameObject* o = w.world.CreateObject(name, &bar->transform());
      auto* r = o->AddComponent<RectTransform>();
      r->anchorMin = Vec2(0, 0);
      r->anchorMax = Vec2(1, 1);
      r->sizeDelta = Vec2(0, 0);
      o->AddComponent<Image>()->color = name[0] == 'F' ? Color(0.2f, 0.85f, 0.2f, 1) : Color(0.1f, 0.1f, 0.1f, 1);
    }
    return troop;
  }
  // Two armies in rows of perRow at 1.5 m, centred on z = 0, facing each
  // other across x = 0 with the front rows 10 m apart: the knights (blue)
  // towards the camera.
  void Armies(int perSide, int perRow) {
    for (int side = 0; side < 2; ++side) {
      const float towards = side == 0 ? 1.0f : -1.0f;
      for (int i = 0; i < perSide; ++i) {
        const float row = static_cast<float>(i / perRow), column = static_cast<float>(i % perRow);
        Troop(Vec3(towards * (5.0f + 1.5f * row), 0, 1.5f * (column - 0.5f * static_cast<float>(perRow - 1))),
              side == 0 ? blue : red);
      }
    }
  }
  void ClearArmies() {
    for (GameObject* troop : troops) w.world.DestroyImmediate(troop);
    troops.clear();
    bodies.clear();
  }

  struct Frame {
    gl::GlRenderer::Stats world;
    int uiDrawCalls = 0;
    std::vector<std::uint8_t> rgba;
  };
  Frame Draw() {
    w.Step();  // lays out the health bars
    worldRenderer.Draw(gl, w.world, kW, kH);
    painter.Begin(kW, kH, 1.0f / 60);
    uiRenderer.Draw(painter, w.world, kW, kH);
    painter.End();
    Frame frame{gl.stats(), painter.drawCalls(), {}};
    EXPECT_TRUE(gl.ReadPixels(kW, kH, frame.rgba));
    return frame;
  }
  // The colour of the frame where a world point is drawn.
  const std::uint8_t* ColourAt(const Frame& frame, Vec3 world) const {
    const Vec3 s = camera->WorldToScreenPoint(world);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << "off screen: " << x << ", " << y;
    return &frame.rgba[(static_cast<std::size_t>(kH - 1 - std::clamp(y, 0, kH - 1)) * kW + std::clamp(x, 0, kW - 1)) * 4];
  }

  sdl::SdlWindow window;
  gl::GlRenderer gl;
  gl::UiPainter painter;
  UiRenderer uiRenderer;
  WorldRenderer worldRenderer;
  UiSystem ui;
  test::TestWorld w;
  GraphicsSettings settings;  // after the world: leaves it when destroyed first
  Material blue, red, skin, steel, grass;
  std::vector<GameObject*> troops;
  std::vector<MeshRenderer*> bodies;  // every troop's body, knights first
  Camera* camera = nullptr;
};

// 20 troops or 500 over the same ten rows (the small armies one troop a
// row, so every shadow cascade sees both): the same draws for the meshes,
// the shadow maps and the health bars; only what each draw carries grows.
TEST_F(BatchedDraw, ABigBattleTakesAsManyDrawsAsASmallOne) {
  Armies(10, 1);
  const Frame small = Draw();
  ClearArmies();
  Armies(250, 25);
  const Frame large = Draw();

  EXPECT_EQ(large.world.litMeshes, 1 + 500 * 6);
  EXPECT_EQ(small.world.litMeshes, 1 + 20 * 6);
  ASSERT_TRUE(small.world.shadowPass);
  EXPECT_GT(large.world.shadowDraws, small.world.shadowDraws * 10);
  // ground and troops: a cube, a capsule, a cylinder and a sphere, into each map and onto the screen
  EXPECT_EQ(small.world.drawCalls - small.world.shadowDrawCalls, 4);
  EXPECT_EQ(large.world.drawCalls, small.world.drawCalls);
  EXPECT_EQ(large.world.shadowDrawCalls, small.world.shadowDrawCalls);
  EXPECT_GT(small.uiDrawCalls, 0);
  EXPECT_EQ(large.uiDrawCalls, small.uiDrawCalls);
}

// One draw carries troops of both teams and one flashing white (its own
// material, as a hit flash makes it): each shows its own colour.
TEST_F(BatchedDraw, TroopsSharingADrawKeepTheirOwnColours) {
  Armies(10, 10);
  bodies[3]->material().color = Color::White();  // a knight's flash
  const Frame frame = Draw();
  auto bodyOf = [&](int troop) { return bodies[static_cast<std::size_t>(troop)]->transform().Position(); };
  const std::uint8_t* knight = ColourAt(frame, bodyOf(5));
  const std::uint8_t* enemy = ColourAt(frame, bodyOf(15));
  const std::uint8_t* flash = ColourAt(frame, bodyOf(3));
  EXPECT_GT(knight[2], knight[0] + 40) << "a knight's body is blue";
  EXPECT_GT(enemy[0], enemy[2] + 40) << "an enemy's body is red";
  EXPECT_GT(flash[0], knight[0] + 40) << "the flashing knight is white";
  EXPECT_GT(flash[1], knight[1] + 40);
  EXPECT_NEAR(flash[0], flash[2], 25) << "grey in the shade, not tinted";
}

}  // namespace
}  // namespace lh
