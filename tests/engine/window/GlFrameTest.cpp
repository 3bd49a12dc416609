// Drawing into a real OpenGL context (SDL's offscreen driver when there is no
// display): the HUD painter's shadows and text alignment, and the sun's shadow
// map. Skipped when no context can be made.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/SdlWindow.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WindowShell.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

constexpr int kW = 400, kH = 240;

class GlFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    sdl::WindowOptions options;
    options.width = kW;
    options.height = kH;
    options.resizable = false;
    std::string error;
    if (!window.Open(options, error)) GTEST_SKIP() << "no OpenGL context: " << error;
    ASSERT_TRUE(gl.Init(error)) << error;
    ASSERT_TRUE(painter.Init(ShellOptions().fontPath, error)) << error;
    w.world.SetScreenSize(kW, kH);
    ui.Attach(w.world);
    canvas = w.world.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    painter.Shutdown();
    gl.Shutdown();
    window.Close();
  }

  GameObject* Widget(const char* name, Vec2 position, Vec2 size) {
    GameObject* o = w.world.CreateObject(name, &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0, 0);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
  }

  // Paints the UI over a clear colour and reads the frame back (rows top first).
  std::vector<std::uint8_t> PaintUi(Color clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    painter.Begin(kW, kH, 1.0f / 60);
    uiRenderer.Draw(painter, w.world, kW, kH);
    painter.End();
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gl.ReadPixels(kW, kH, rgba));
    return rgba;
  }
  // x from the left, y from the bottom (the game's screen axes)
  static const std::uint8_t* At(const std::vector<std::uint8_t>& rgba, int x, int y) {
    return &rgba[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4];
  }

  sdl::SdlWindow window;
  gl::GlRenderer gl;
  gl::UiPainter painter;
  UiRenderer uiRenderer;
  UiSystem ui;
  test::TestWorld w;
  GameObject* canvas = nullptr;
};

// A widget's drop shadow belongs to that widget alone: a translucent panel
// painted after a shadowed label keeps its colour, frame after frame (a list
// of shadows that was never emptied once turned the victory backdrop black).
TEST_F(GlFrame, ShadowsStayWithTheirWidget) {
  GameObject* label = Widget("Label", Vec2(20, 180), Vec2(200, 40));
  auto* text = label->AddComponent<Text>();
  text->text = "Protect the king!";
  text->fontSize = 24;
  auto* shadow = label->AddComponent<Shadow>();
  shadow->effectColor = Color(0, 0, 0, 0.6f);
  GameObject* panel = Widget("Panel", Vec2(100, 40), Vec2(200, 100));
  panel->AddComponent<Image>()->color = Color(1, 0, 0, 0.5f);

  for (int frame = 0; frame < 4; ++frame) {
    const std::vector<std::uint8_t> rgba = PaintUi(Color::White());
    const std::uint8_t* p = At(rgba, 200, 90);
    EXPECT_NEAR(p[0], 255, 3) << "frame " << frame;
    EXPECT_NEAR(p[1], 128, 4) << "frame " << frame;
    EXPECT_NEAR(p[2], 128, 4) << "frame " << frame;
  }
}

// Centred text is centred line by line, also when it wraps, and sits in the
// middle of its box vertically.
TEST_F(GlFrame, CentredTextIsCentredOnEveryLine) {
  struct Case {
    const char* text;
    float boxWidth;
    int lines;
  };
  for (const Case& c : {Case{"Next level", 300, 1}, Case{"Draw a line to place", 170, 2}}) {
    SCOPED_TRACE(c.text);
    GameObject* label = Widget("Label", Vec2(50, 40), Vec2(c.boxWidth, 160));
    auto* text = label->AddComponent<Text>();
    text->text = c.text;
    text->fontSize = 30;
    text->alignment = TextAnchor::MiddleCenter;
    const std::vector<std::uint8_t> rgba = PaintUi(Color(0, 0, 0, 1));
    // ink rows and, per run of ink rows (a line), its horizontal extent
    const float boxCentreX = 50 + c.boxWidth / 2;
    int lines = 0, top = -1, bottom = kH;
    int lineX0 = kW, lineX1 = -1;
    for (int y = kH - 1; y >= -1; --y) {
      int x0 = kW, x1 = -1;
      for (int x = 0; x < kW && y >= 0; ++x)
        if (At(rgba, x, y)[0] > 128) x0 = std::min(x0, x), x1 = std::max(x1, x);
      if (x1 >= 0) {
        if (top < 0) top = y;
        bottom = y;
        lineX0 = std::min(lineX0, x0), lineX1 = std::max(lineX1, x1);
      } else if (lineX1 >= 0 && bottom - y > 3) {  // a gap: the line above has ended
        ++lines;
        EXPECT_NEAR((lineX0 + lineX1) / 2.0f, boxCentreX, 3.0f) << "line " << lines;
        lineX0 = kW, lineX1 = -1;
      }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_NEAR((top + bottom) / 2.0f, 40 + 80, 6.0f) << "vertical centre";
    w.world.Destroy(label);
    w.Step();
  }
}

// The troop icons of the placement buttons: each weapon paints inside its
// box only, and no two of them share a silhouette, so five buttons read as
// five troops at a glance.
TEST_F(GlFrame, TroopIconsStayInTheirBoxAndDifferFromEachOther) {
  const char* icons[] = {"sword", "shield", "spear", "hammer", "bow"};
  constexpr int kX = 150, kY = 70, kSide = 100;
  std::vector<std::vector<bool>> masks;
  for (const char* icon : icons) {
    SCOPED_TRACE(icon);
    GameObject* button = Widget("Icon", Vec2(kX, kY), Vec2(kSide, kSide));
    auto* image = button->AddComponent<Image>();
    image->sprite = icon;
    image->color = Color(0.35f, 0.6f, 1, 1);
    const std::vector<std::uint8_t> rgba = PaintUi(Color(0, 0, 0, 1));
    std::vector<bool> mask;
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint8_t* p = At(rgba, x, y);
        const bool ink = p[0] + p[1] + p[2] > 30;
        const bool inBox = x >= kX - 1 && x <= kX + kSide && y >= kY - 1 && y <= kY + kSide;
        if (inBox) mask.push_back(ink);
        (inBox ? inside : outside) += ink ? 1 : 0;
      }
    EXPECT_GT(inside, kSide * kSide / 20) << "the icon is drawn";
    EXPECT_LT(inside, kSide * kSide * 7 / 10) << "a weapon, not the plain square of an unknown sprite";
    EXPECT_EQ(outside, 0) << "nothing outside its box";
    masks.push_back(mask);
    w.world.Destroy(button);
    w.Step();
  }
  for (size_t a = 0; a < masks.size(); ++a)
    for (size_t b = a + 1; b < masks.size(); ++b) {
      int differ = 0;
      for (size_t i = 0; i < masks[a].size(); ++i) differ += masks[a][i] != masks[b][i] ? 1 : 0;
      EXPECT_GT(differ, kSide * kSide / 20) << icons[a] << " and " << icons[b] << " look alike";
    }
}

// The sun's shadow map darkens the ground under a box and nowhere else; with
// shadows off the ground is evenly lit.
TEST_F(GlFrame, TheSunCastsTheShadowOfABox) {
  // camera straight above the origin looking down (view: x right, z up the screen)
  const gl::Mat4 view{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -20, 1};
  const float f = 1.0f / std::tan(0.5f), aspect = static_cast<float>(kW) / kH, n = 0.5f, fr = 100;
  const gl::Mat4 projection{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fr + n) / (n - fr), -1, 0, 0, 2 * fr * n / (n - fr),
                            0};
  const gl::Mat4 ground{20, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 20, 0, 0, -0.1f, 0, 1};
  const gl::Mat4 box{1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};  // a 1 × 4 × 1 pillar over the origin
  gl::DrawLight light;
  light.direction = Vec3(1, -1, 0);  // shadow falls towards +x
  auto frame = [&](bool shadows) {
    gl.BeginFrame(kW, kH, Color(0.5f, 0.7f, 0.9f, 1));
    gl.SetLight(light);
    gl::ShadowOptions options;
    options.enabled = shadows;
    options.radius = 8;
    gl.SetShadows(options);
    gl.SetCamera(view, projection, Vec3(0, 20, 0));
    gl.DrawMesh(gl::MeshShape::Cube, ground, Color(0.8f, 0.8f, 0.8f, 1), false);
    gl.DrawMesh(gl::MeshShape::Cube, box, Color(0.8f, 0.8f, 0.8f, 1), false);
    gl.EndFrame();
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gl.ReadPixels(kW, kH, rgba));
    return rgba;
  };
  // world x = 3 (in the shadow, beside the pillar) and x = -3 (in the sun) on the ground, z = 0
  const int px = static_cast<int>(kW / 2 + 3 * f / aspect / 20 * kW / 2), mx = kW - px, y = kH / 2;
  const std::vector<std::uint8_t> lit = frame(true);
  EXPECT_TRUE(gl.stats().shadowPass);
  EXPECT_LT(At(lit, px, y)[1] + 40, At(lit, mx, y)[1]) << "the shadow side is darker";
  const std::vector<std::uint8_t> flat = frame(false);
  EXPECT_FALSE(gl.stats().shadowPass);
  EXPECT_NEAR(At(flat, px, y)[1], At(flat, mx, y)[1], 2);
}

// The light's box: the centre maps to the middle of the map, the edges across
// the light to ±1, and depth grows along the light.
TEST(LightViewProjection, MapsTheShadowBox) {
  const Vec3 centre(4, 0, -2);
  const gl::Mat4 m = gl::LightViewProjection(Vec3(0, -1, 0), centre, 10, 1000);
  auto apply = [&](Vec3 p) {
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
  };
  const Vec3 c = apply(centre);
  EXPECT_NEAR(c.x, 0, 0.002f);  // snapped to a texel (0.02 m of 20 m)
  EXPECT_NEAR(c.y, 0, 0.002f);
  EXPECT_NEAR(std::abs(apply(centre + Vec3(10, 0, 0)).x - c.x) + std::abs(apply(centre + Vec3(10, 0, 0)).y - c.y), 1.0f,
              1e-3f);
  EXPECT_LT(apply(centre + Vec3(0, 5, 0)).z, c.z) << "higher is nearer the sun";
  EXPECT_GT(apply(centre + Vec3(0, -5, 0)).z, c.z);
}

}  // namespace
}  // namespace lh
