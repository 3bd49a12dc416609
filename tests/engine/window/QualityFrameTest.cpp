// The quality levels in a real OpenGL context (SDL's offscreen driver when
// there is no display). The player's own options are stored and go back over
// every level's values, so a level must show through what it alone decides:
// the render scale, the shadow maps' size, the share of particles and the
// curved meshes' detail. And thin ground tiles, drawn without anti-aliasing,
// must not leave a dark line along their edges. Skipped when no context can
// be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/ParticleEffect.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/SdlWindow.h"
#include "TestWindow.h"
#include "engine/window/WorldRenderer.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

constexpr int kW = 480, kH = 270;
constexpr int kVeryLow = 0, kHigh = 3, kUltra = 5;

using Picture = std::vector<std::uint8_t>;

int Luma(const Picture& rgba, int x, int y) {
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
  return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

class QualityFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error = test::OpenTestWindow(window, kW, kH);
    if (!error.empty()) GTEST_SKIP() << "no OpenGL context: " << error;
    ASSERT_TRUE(gl.Init(error)) << error;
    w.world.SetScreenSize(kW, kH);
    w.world.AddSystem(&settings);
    // the placement camera's view down onto the field
    GameObject* eye = w.world.CreateObject("Camera");
    eye->SetTag(Camera::kMainCameraTag);
    eye->transform().SetPosition(Vec3(0, 6, -8));
    eye->transform().SetEulerAngles(Vec3(35, 0, 0));
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 55;
    camera->farClipPlane = 200;
  }
  void TearDown() override {
    worldRenderer.Release();
    gl.Shutdown();
    window.Close();
  }

  MeshRenderer* Mesh(PrimitiveMesh mesh, Vec3 position, Vec3 scale, Color color) {
    GameObject* o = w.world.CreateObject("Mesh");
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    auto* renderer = o->AddComponent<MeshRenderer>();
    renderer->mesh = mesh;
    materials.emplace_back(std::make_unique<Material>());
    materials.back()->color = color;
    renderer->sharedMaterial.resource = materials.back().get();
    return renderer;
  }
  // The levels' ground: a dark slab and a checkerboard of light 4 m tiles
  // 1 cm thick lying on it, as the field's scenes lay them.
  void Field() {
    Mesh(PrimitiveMesh::Cube, Vec3(0, -0.5f, 0), Vec3(60, 1, 40), Color(0.42f, 0.74f, 0.33f, 1));
    for (int i = -7; i <= 7; ++i)
      for (int j = -5; j <= 5; ++j)
        if (((i + j) & 1) == 0)
          Mesh(PrimitiveMesh::Cube, Vec3(4.0f * static_cast<float>(i), 0.004f, 4.0f * static_cast<float>(j)),
               Vec3(4, 0.01f, 4), Color(0.55f, 0.89f, 0.4f, 1));
  }
  // The level, then the player's own choices stored before it went back
  // over its values (the settings menu does the same): the same for every level.
  void Level(int level) {
    ASSERT_TRUE(settings.SetQualityLevel(level));
    settings.SetAntiAliasing(0);
    settings.SetShadowCascades(2);
    settings.SetShadowDistance(40);
    settings.SetShadowProjection(ShadowProjection::StableFit);
    settings.SetMasterTextureLimit(0);
  }
  Picture Draw() {
    worldRenderer.Draw(gl, w.world, kW, kH);
    Picture rgba;
    EXPECT_TRUE(gl.ReadPixels(kW, kH, rgba));
    return rgba;
  }

  sdl::SdlWindow window;
  gl::GlRenderer gl;
  WorldRenderer worldRenderer;
  test::TestWorld w;
  GraphicsSettings settings;  // after the world: leaves it when destroyed first
  std::vector<std::unique_ptr<Material>> materials;
};

// Pixels of grey ground in the penumbra of a shadow: between the ground in
// full shadow (its darkest) and the sunlit ground (its commonest shade),
// clear of both by a fifth of the way.
int PenumbraPixels(const Picture& rgba) {
  std::vector<int> ground, count(256, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
      if (std::abs(p[0] - p[2]) >= 40 || std::abs(p[1] - p[2]) >= 40) continue;  // the blue posts, the red ball
      ground.push_back(Luma(rgba, x, y));
      ++count[static_cast<std::size_t>(ground.back())];
    }
  if (ground.empty()) return 0;
  const int lit = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  const int shadowed = *std::min_element(ground.begin(), ground.end());
  const int margin = (lit - shadowed) / 5;
  return static_cast<int>(
      std::count_if(ground.begin(), ground.end(), [&](int l) { return l > shadowed + margin && l < lit - margin; }));
}

// With the player's choices the same (no anti-aliasing, 2 cascades over
// 40 m), "Very Low" and "Ultra" still differ: half the pixels each way
// stretched over the frame, a sixteenth of the shadow-map texels (softer
// shadow edges), coarser spheres and a quarter of the particles. The draws
// are the same but for the stretch.
TEST_F(QualityFrame, VeryLowAndUltraDifferInScaleShadowsDetailAndParticles) {
  Mesh(PrimitiveMesh::Cube, Vec3(0, -0.5f, 0), Vec3(60, 1, 40), Color(0.7f, 0.7f, 0.7f, 1));
  for (int i = 0; i < 3; ++i)  // posts casting long shadows across the ground before the camera
    Mesh(PrimitiveMesh::Cube, Vec3(-3.0f + 3.0f * static_cast<float>(i), 1.5f, -1), Vec3(0.6f, 3, 0.6f),
         Color(0.2f, 0.3f, 0.9f, 1));
  Mesh(PrimitiveMesh::Sphere, Vec3(2, 1, 3), Vec3(2, 2, 2), Color(0.9f, 0.2f, 0.2f, 1));
  GameObject* puff = w.world.CreateObject("Puff");
  puff->transform().SetPosition(Vec3(-2, 1, 4));
  auto* effect = puff->AddComponent<ParticleEffect>();
  effect->shape = ParticleShape::Burst;
  effect->maxParticles = 40;
  effect->startLifetime = 10;
  effect->duration = 10;
  effect->Play();
  effect->Simulate(0.1f);
  ASSERT_EQ(effect->Particles().size(), 40u);

  Level(kVeryLow);
  const Picture low = Draw();
  const gl::GlRenderer::Stats lowStats = gl.stats();
  Level(kUltra);
  const Picture ultra = Draw();
  const gl::GlRenderer::Stats ultraStats = gl.stats();

  EXPECT_EQ(ultraStats.pixels, static_cast<long long>(kW) * kH);
  EXPECT_EQ(ultraStats.presentedPixels, 0);
  EXPECT_EQ(lowStats.pixels * 4, ultraStats.pixels);
  EXPECT_EQ(lowStats.presentedPixels, ultraStats.pixels);
  EXPECT_EQ(lowStats.shadowTexels, 2LL * 512 * 512);
  EXPECT_EQ(ultraStats.shadowTexels, 2LL * 2048 * 2048);
  EXPECT_LT(lowStats.sceneTriangles * 5, ultraStats.sceneTriangles * 1)
      << "the sphere's 8 segments against 32 (the boxes alike)";
  EXPECT_EQ(lowStats.sprites * 4, ultraStats.sprites);
  EXPECT_EQ(ultraStats.sprites, 40);
  EXPECT_EQ(lowStats.drawCalls, ultraStats.drawCalls + 1) << "the same batches, and the stretch";
  EXPECT_EQ(lowStats.shadowDrawCalls, ultraStats.shadowDrawCalls);

  int differ = 0;
  for (std::size_t i = 0; i < low.size(); i += 4)
    if (std::abs(low[i] - ultra[i]) + std::abs(low[i + 1] - ultra[i + 1]) + std::abs(low[i + 2] - ultra[i + 2]) > 24)
      ++differ;
  EXPECT_GT(differ, kW * kH / 50) << "a still scene: every difference is the level's";
  // a map of 512 texels spreads each shadow's edge over more ground than one of 2048
  const int lowPenumbra = PenumbraPixels(low), ultraPenumbra = PenumbraPixels(ultra);
  EXPECT_GT(lowPenumbra, 2 * ultraPenumbra) << lowPenumbra << " against " << ultraPenumbra;
  EXPECT_GT(ultraPenumbra, 0);
}

// The default level draws as before: the whole frame, 1024-texel maps, every particle.
TEST_F(QualityFrame, HighDrawsAtFullSizeWithMapsOf1024) {
  Field();
  Level(kHigh);
  Draw();
  EXPECT_EQ(gl.stats().pixels, static_cast<long long>(kW) * kH);
  EXPECT_EQ(gl.stats().presentedPixels, 0);
  EXPECT_EQ(gl.stats().shadowTexels, 2LL * 1024 * 1024);
}

// Without anti-aliasing the tiles' 1 cm sides cover less than a pixel: lit on
// their own (turned from the sun, or shadowed by the tile's top) they drew a
// line of pixels darker than the grass on both sides along the tiles' edges.
TEST_F(QualityFrame, GroundTilesWithoutAntiAliasingLeaveNoDarkSeams) {
  Field();
  for (int level : {kVeryLow, kHigh, kUltra}) {
    SCOPED_TRACE(GraphicsSettings::QualityLevels()[static_cast<std::size_t>(level)].name);
    Level(level);
    const Picture rgba = Draw();
    // Nothing casts a shadow and the sun lights the flat ground evenly: the
    // two grasses are the picture's two commonest shades, and no pixel may be
    // much darker than the darker of them.
    std::vector<int> count(256, 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ++count[static_cast<std::size_t>(Luma(rgba, x, y))];
    const auto first = std::max_element(count.begin(), count.end());
    const int firstShade = static_cast<int>(first - count.begin());
    *first = 0;
    const int secondShade = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    const int darkGrass = std::min(firstShade, secondShade);
    ASSERT_GT(std::abs(firstShade - secondShade), 12) << "the two grasses";
    int seams = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (Luma(rgba, x, y) + 12 < darkGrass && seams++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(seams, 0) << "the first at (" << firstX << ", " << firstY << ") from the top left";
  }
}

}  // namespace
}  // namespace lh
