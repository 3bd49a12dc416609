// Drawing into a real OpenGL context (SDL's offscreen driver when there is no
// display): the HUD painter's shadows and text alignment, the sun's shadow
// cascades, multisampled frames, cameras that draw into a texture shown by a
// RawImage (at the settings' texture limit and filtering), and translucent
// materials. Skipped when no context can be made.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OffscreenTarget.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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

class GlFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error = test::OpenTestWindow(window, kW, kH);
    if (!error.empty()) GTEST_SKIP() << "no OpenGL context: " << error;
    ASSERT_TRUE(gl.Init(error)) << error;
    ASSERT_TRUE(painter.Init(ShellOptions().fontPath, error)) << error;
    uiRenderer.SetTextures(&worldRenderer);
    w.world.SetScreenSize(kW, kH);
    w.world.AddSystem(&settings);
    ui.Attach(w.world);
    canvas = w.world.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    worldRenderer.Release();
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

  // A scene object with a mesh drawn in a material of the test's own.
  MeshRenderer* Mesh(const char* name, Vec3 position, Vec3 scale, Color color,
                     const char* shader = Material::kStandard) {
    GameObject* o = w.world.CreateObject(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    auto* renderer = o->AddComponent<MeshRenderer>();
    materials.emplace_back(std::make_unique<Material>());
    materials.back()->color = color;
    materials.back()->shader = shader;
    renderer->sharedMaterial.resource = materials.back().get();
    return renderer;
  }
  Camera* MakeCamera(const char* tag, Vec3 position, Vec3 euler) {
    GameObject* o = w.world.CreateObject("Camera");
    o->SetTag(tag);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    auto* camera = o->AddComponent<Camera>();
    camera->farClipPlane = 400;
    return camera;
  }
  // The world through its cameras, then the UI, read back from the window.
  std::vector<std::uint8_t> DrawWorld() {
    worldRenderer.Draw(gl, w.world, kW, kH);
    painter.Begin(kW, kH, 1.0f / 60);
    uiRenderer.Draw(painter, w.world, kW, kH);
    painter.End();
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gl.ReadPixels(kW, kH, rgba));
    return rgba;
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
  WorldRenderer worldRenderer;
  UiSystem ui;
  test::TestWorld w;
  GraphicsSettings settings;  // after the world: leaves it when destroyed first
  std::vector<std::unique_ptr<Material>> materials;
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

// An open dropdown shows its list: one painted row per option under the
// widget, each with its option's text, the chosen one set apart, all on top
// of what the list covers; a closed one paints nothing there. (A list that was
// open but never painted left a player's next press going to invisible rows.)
TEST_F(GlFrame, AnOpenDropdownPaintsItsOptionsUnderItself) {
  GameObject* covered = Widget("Covered", Vec2(60, 20), Vec2(280, 160));
  covered->AddComponent<Image>()->color = Color(1, 0, 0, 1);
  GameObject* speed = Widget("Speed", Vec2(100, 180), Vec2(200, 40));
  speed->AddComponent<Image>()->color = Color(0.1f, 0.15f, 0.3f, 1);
  auto* dropdown = speed->AddComponent<Dropdown>();
  dropdown->options = {"Pause", "Speed 1x", "Speed 2x"};
  dropdown->itemHeight = 40;
  dropdown->SetValueWithoutNotify(1);
  // rows: [140, 180), [100, 140), [60, 100) from the bottom; outside them at y 40
  auto row = [](const std::vector<std::uint8_t>& rgba, int top) {
    int ink = 0, bright = 0;
    for (int y = top - 38; y < top - 2; ++y)
      for (int x = 102; x < 298; ++x) {
        const std::uint8_t* p = At(rgba, x, y);
        ink += p[0] > 200 && p[1] < 60 ? 0 : 1;  // not the red underneath
        bright += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
      }
    return std::pair(ink, bright);
  };
  const std::vector<std::uint8_t> closed = PaintUi(Color(0, 0, 0, 1));
  for (int top : {180, 140, 100}) EXPECT_EQ(row(closed, top).first, 0) << "closed, row at " << top;

  dropdown->Show();
  ASSERT_TRUE(dropdown->IsExpanded());
  const std::vector<std::uint8_t> open = PaintUi(Color(0, 0, 0, 1));
  for (int top : {180, 140, 100}) {
    SCOPED_TRACE("row at " + std::to_string(top));
    const auto [ink, bright] = row(open, top);
    EXPECT_EQ(ink, 196 * 36) << "the row covers what is under the list";
    EXPECT_GT(bright, 40) << "the option's text";
  }
  const std::uint8_t* chosen = At(open, 104, 120);
  const std::uint8_t* other = At(open, 104, 160);
  EXPECT_GT(std::abs(chosen[0] - other[0]) + std::abs(chosen[1] - other[1]) + std::abs(chosen[2] - other[2]), 30)
      << "the chosen option is set apart";
  const std::uint8_t* below = At(open, 200, 40);
  EXPECT_EQ(below[0], 255) << "nothing painted below the last row";

  dropdown->Hide();
  const std::vector<std::uint8_t> hidden = PaintUi(Color(0, 0, 0, 1));
  for (int top : {180, 140, 100}) EXPECT_EQ(row(hidden, top).first, 0) << "closed again, row at " << top;
}

// A button answers the pointer: its image lights up while the mouse rests on
// it and darkens while a press holds it, and looks as before once the mouse
// has gone; a label has no such look. (Every button once looked the same
// under the mouse, pressed or not: not one pixel differed.)
TEST_F(GlFrame, AButtonLightsUpUnderTheMouseAndDarkensWhilePressed) {
  GameObject* widget = Widget("Play", Vec2(100, 80), Vec2(200, 80));
  widget->AddComponent<Image>()->color = Color(0.2f, 0.4f, 0.7f, 1);
  widget->AddComponent<Button>();
  GameObject* label = Widget("Caption", Vec2(100, 10), Vec2(200, 40));
  label->AddComponent<Image>()->color = Color(0.2f, 0.4f, 0.7f, 1);
  auto pointer = [&](Vec2 at, bool pressed, bool held, bool released) {
    PointerSample s;
    s.present = true;
    s.position = at;
    s.pressed = pressed, s.held = held, s.released = released;
    ui.ProcessPointer(s);
  };
  auto brightness = [&](int x, int y) {
    const std::vector<std::uint8_t> rgba = PaintUi(Color(0, 0, 0, 1));
    const std::uint8_t* p = At(rgba, x, y);
    return p[0] + p[1] + p[2];
  };
  const Vec2 away(20, 220), onButton(200, 120), onLabel(200, 30);
  pointer(away, false, false, false);
  const int idle = brightness(200, 120), labelIdle = brightness(200, 30);
  pointer(onButton, false, false, false);
  const int hovered = brightness(200, 120);
  pointer(onButton, true, true, false);
  const int pressed = brightness(200, 120);
  pointer(onButton, false, false, true);
  pointer(away, false, false, false);
  const int after = brightness(200, 120);
  pointer(onLabel, false, false, false);
  const int labelHovered = brightness(200, 30);

  EXPECT_GT(hovered, idle + 30) << "lighter under the mouse";
  EXPECT_LT(pressed, idle - 30) << "darker while pressed";
  EXPECT_EQ(after, idle) << "as before once the mouse has gone";
  EXPECT_EQ(labelHovered, labelIdle) << "an image that is no button keeps its look";
}

// The rows of an open list read in the letters of the dropdown's caption,
// however tall a row is for a finger (they were half a row tall: a 96-unit
// row wrapped "Very High" and every "Speed 2x").
TEST_F(GlFrame, AnOpenListUsesItsCaptionsLetterSize) {
  GameObject* quality = Widget("Quality", Vec2(100, 180), Vec2(200, 40));
  quality->AddComponent<Image>()->color = Color(0.1f, 0.15f, 0.3f, 1);
  GameObject* caption = Widget("Label", Vec2(0, 0), Vec2(200, 40));
  caption->transform().SetParent(&quality->transform(), false);
  auto* text = caption->AddComponent<Text>();
  text->fontSize = 20;
  text->color = Color(0, 0, 0, 0);  // only the list's letters are measured
  auto* dropdown = quality->AddComponent<Dropdown>();
  dropdown->options = {"Very High"};
  dropdown->itemHeight = 96;
  dropdown->captionText = text;
  dropdown->Show();
  const std::vector<std::uint8_t> rgba = PaintUi(Color(0, 0, 0, 1));
  // the letters' rows in the list's only row, [84, 180) from the bottom
  int top = -1, bottom = -1;
  for (int y = 84; y < 180; ++y)
    for (int x = 100; x < 300; ++x)
      if (At(rgba, x, y)[0] > 200 && At(rgba, x, y)[1] > 200) {
        if (bottom < 0) bottom = y;
        top = y;
        break;
      }
  ASSERT_GE(bottom, 0) << "the option is written";
  EXPECT_LE(top - bottom + 1, 22) << "letters of about 20 px, not half of a 96 px row";
  EXPECT_GE(top - bottom + 1, 10);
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
    options.distance = 30;  // the ground is 20 m below the camera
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

// A slanted edge drawn without samples has only the box's and the sky's
// colours; resolved from four samples, the pixels it crosses take colours in
// between. The frame follows a new sample count or size without a new window.
TEST_F(GlFrame, MultisampledFramesSoftenEdgesAndFollowTheSampleCount) {
  const gl::Mat4 view{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -20, 1};  // above the origin, looking down
  const float f = 1.0f / std::tan(0.5f), aspect = static_cast<float>(kW) / kH, n = 0.5f, fr = 100;
  const gl::Mat4 projection{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fr + n) / (n - fr), -1, 0, 0, 2 * fr * n / (n - fr),
                            0};
  const float c = std::cos(0.35f) * 6, s = std::sin(0.35f) * 6;  // a 6 m square turned by 20°
  const gl::Mat4 box{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  gl::OffscreenTarget frame;
  auto inBetween = [&](int samples) {
    unsigned framebuffer = 0;
    if (samples > 0) {
      EXPECT_TRUE(frame.Ensure(gl::OffscreenTarget::Kind::Multisampled, kW, kH, samples));
      framebuffer = frame.framebuffer();
    }
    gl.BeginFrame(kW, kH, Color::Black(), framebuffer);
    gl.SetCamera(view, projection, Vec3(0, 20, 0));
    gl.DrawMesh(gl::MeshShape::Cube, box, Color::White(), true);
    gl.EndFrame();
    if (framebuffer) frame.ResolveTo(0);
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gl.ReadPixels(kW, kH, rgba));
    int count = 0, white = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      count += rgba[i] > 25 && rgba[i] < 230;
      white += rgba[i] >= 230;
    }
    EXPECT_GT(white, 3000) << "the box is drawn";
    return count;
  };
  EXPECT_EQ(inBetween(0), 0) << "one sample: every pixel is in or out";
  const int softened = inBetween(4);
  if (frame.samples() < 2) GTEST_SKIP() << "the driver gives no multisampling";
  EXPECT_GE(frame.samples(), 4);
  EXPECT_GT(softened, 100) << "pixels along the edge are mixed";

  const unsigned four = frame.framebuffer();
  EXPECT_TRUE(frame.Ensure(gl::OffscreenTarget::Kind::Multisampled, kW, kH, 4));
  EXPECT_EQ(frame.framebuffer(), four) << "an unchanged frame is kept";
  EXPECT_TRUE(frame.Ensure(gl::OffscreenTarget::Kind::Multisampled, kW, kH, 2));
  EXPECT_GE(frame.samples(), 2) << "drivers may round a count up";
  EXPECT_TRUE(frame.Ensure(gl::OffscreenTarget::Kind::Multisampled, kW / 2, kH, 2));
  EXPECT_EQ(frame.width(), kW / 2);
  frame.Release();
  EXPECT_FALSE(frame.ready());
}

// The frame shown is the same whether the samples are averaged by the
// driver's own blit or by ResolveTo, at every sample count, colour channel
// by channel; and the resolve leaves the GL state as it found it.
TEST_F(GlFrame, ResolveToGivesWhatTheDriversBlitGives) {
  const gl::Mat4 view{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -20, 1};
  const float f = 1.0f / std::tan(0.5f), aspect = static_cast<float>(kW) / kH, n = 0.5f, fr = 100;
  const gl::Mat4 projection{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fr + n) / (n - fr), -1, 0, 0, 2 * fr * n / (n - fr),
                            0};
  const float c = std::cos(0.35f) * 6, s = std::sin(0.35f) * 6;
  const gl::Mat4 box{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  for (const int samples : {2, 4, 8}) {
    SCOPED_TRACE(samples);
    gl::OffscreenTarget frame;
    if (!frame.Ensure(gl::OffscreenTarget::Kind::Multisampled, kW, kH, samples) || frame.samples() < 2)
      GTEST_SKIP() << "the driver gives no multisampling";
    gl.BeginFrame(kW, kH, Color(0.1f, 0.2f, 0.35f), frame.framebuffer());
    gl.SetCamera(view, projection, Vec3(0, 20, 0));
    gl.DrawMesh(gl::MeshShape::Cube, box, Color(0.9f, 0.45f, 0.2f), true);
    gl.EndFrame();

    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kW, kH);
    glViewport(0, 0, kW / 2, kH / 2);
    frame.ResolveTo(0);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kW / 2);
    glViewport(0, 0, kW, kH);
    std::vector<std::uint8_t> resolved;
    ASSERT_TRUE(gl.ReadPixels(kW, kH, resolved));

    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> blitted;
    ASSERT_TRUE(gl.ReadPixels(kW, kH, blitted));
    glDisable(GL_SCISSOR_TEST);

    int mixed = 0;
    for (std::size_t i = 0; i < blitted.size(); i += 4) mixed += blitted[i] > 40 && blitted[i] < 215;
    EXPECT_GT(mixed, 100) << "the box's edges are mixed with the sky";
    EXPECT_TRUE(resolved == blitted) << "the resolved frame differs from the driver's blit";
    frame.Release();
  }
}

// A thin pole 10 m ahead of a low camera, with shadows out to 150 m: one map
// over the whole distance is so coarse that the pole's shadow is lost, or
// smeared into a faint blur; with four cascades the nearest one is small
// enough to draw it as a full shadow.
TEST_F(GlFrame, FourCascadesKeepTheShadowOfAThinPoleThatOneMapLoses) {
  worldRenderer.sunDirection = Vec3(1, -1, 0.2f);  // the shadow falls to the right
  MakeCamera(Camera::kMainCameraTag, Vec3(0, 3, 0), Vec3(20, 0, 0));
  Mesh("Ground", Vec3(0, -0.1f, 100), Vec3(400, 0.2f, 400), Color(0.8f, 0.8f, 0.8f, 1));
  Mesh("Pole", Vec3(0, 1, 10), Vec3(0.12f, 2, 0.12f), Color(0.8f, 0.8f, 0.8f, 1));
  settings.SetShadowDistance(0);
  const std::vector<std::uint8_t> unshadowed = DrawWorld();
  settings.SetShadowDistance(150);
  struct Case {
    int cascades;
    ShadowProjection projection;
  };
  for (const Case& c : {Case{1, ShadowProjection::StableFit}, Case{4, ShadowProjection::StableFit},
                        Case{1, ShadowProjection::CloseFit}, Case{4, ShadowProjection::CloseFit}}) {
    SCOPED_TRACE(std::to_string(c.cascades) + (c.projection == ShadowProjection::StableFit ? " stable" : " close"));
    settings.SetShadowCascades(c.cascades);
    settings.SetShadowProjection(c.projection);
    const std::vector<std::uint8_t> rgba = DrawWorld();
    EXPECT_EQ(gl.stats().shadowCascades, c.cascades);
    // the deepest shadow on the ground: a full one takes the sun's share of the light (lit 212, shadowed 86)
    int deepest = 0, shadowed = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      const int darkening = unshadowed[i + 1] - rgba[i + 1];
      deepest = std::max(deepest, darkening);
      shadowed += darkening > 30;
    }
    if (c.cascades == 4) {
      EXPECT_GT(deepest, 110) << "a full shadow";
      EXPECT_GT(shadowed, 25) << "the pole's shadow, 2 m long and some 40 pixels on screen";
    } else {
      EXPECT_LT(deepest, 80) << "one coarse map loses the thin shadow or blurs it away";
    }
  }
}

// A camera drawing into a texture sees its own part of the world, from
// above and in parallel projection, and a RawImage shows that picture while
// the main camera keeps drawing the screen.
TEST_F(GlFrame, RawImageShowsWhatItsCameraSees) {
  RenderTexture map;
  map.width = 64;
  map.height = 64;
  Camera* top = MakeCamera("Untagged", Vec3(100, 20, 0), Vec3(90, 0, 0));
  top->orthographic = true;
  top->orthographicSize = 5;  // 10 m across
  top->targetTexture.resource = &map;
  // a red field 4 m wide under the map camera; the main camera looks at the sky away from it
  Mesh("Field", Vec3(100, 0, 0), Vec3(4, 0.2f, 4), Color::Red(), Material::kUnlitAlphaWithFade);
  MakeCamera(Camera::kMainCameraTag, Vec3(0, 5, 0), Vec3(-30, 180, 0));
  GameObject* panel = Widget("Map", Vec2(20, 20), Vec2(100, 100));
  auto* image = panel->AddComponent<RawImage>();

  const std::vector<std::uint8_t> bare = DrawWorld();
  EXPECT_EQ(At(bare, 70, 70)[1], 255) << "without a texture the widget shows its colour";

  image->texture.resource = &map;
  const std::vector<std::uint8_t> rgba = DrawWorld();
  EXPECT_NE(worldRenderer.TextureOf(map), 0u);
  const std::uint8_t* middle = At(rgba, 70, 70);
  EXPECT_GT(middle[0], 240);
  EXPECT_LT(middle[1], 15) << "the field, seen from above";
  const std::uint8_t* corner = At(rgba, 25, 25);  // 4.5 m off the middle: beside the field
  EXPECT_GT(corner[2], 200) << "the sky around the field";
  EXPECT_LT(corner[0], 180);
  const std::uint8_t* screen = At(rgba, 300, 160);
  EXPECT_EQ(screen[0], At(bare, 300, 160)[0]) << "the main camera still draws the screen";

  image->color = Color(1, 1, 1, 0.5f);  // the tint multiplies the picture, alpha included
  const std::vector<std::uint8_t> faded = DrawWorld();
  EXPECT_NEAR(At(faded, 70, 70)[1], At(bare, 300, 160)[1] / 2.0f, 4) << "half the field, half the sky behind";
}

// The size a GL texture was made at (its first level).
struct TexelSize {
  int width = 0, height = 0;
};
TexelSize SizeOfTexture(unsigned texture) {
  TexelSize size;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
  glBindTexture(GL_TEXTURE_2D, 0);
  return size;
}

// The texture limit halves both sides of what a map camera draws, once per
// step, from the next frame on (the texture is remade), and the RawImage still
// stretches the smaller picture over its whole rectangle.
TEST_F(GlFrame, TheTextureLimitHalvesTheTextureACameraDrawsInto) {
  RenderTexture map;
  map.width = 64;
  map.height = 48;
  Camera* top = MakeCamera("Untagged", Vec3(100, 20, 0), Vec3(90, 0, 0));
  top->orthographic = true;
  top->orthographicSize = 5;  // 10 m high, 13.3 m wide
  top->targetTexture.resource = &map;
  Mesh("Field", Vec3(100, 0, 0), Vec3(4, 0.2f, 4), Color::Red(), Material::kUnlitAlphaWithFade);
  MakeCamera(Camera::kMainCameraTag, Vec3(0, 5, 0), Vec3(-30, 180, 0));
  GameObject* panel = Widget("Map", Vec2(20, 20), Vec2(128, 96));
  panel->AddComponent<RawImage>()->texture.resource = &map;

  struct Step {
    int limit;
    int width, height;  // texels drawn
  };
  for (const Step& step : {Step{0, 64, 48}, Step{1, 32, 24}, Step{2, 16, 12}, Step{0, 64, 48}}) {
    SCOPED_TRACE("limit " + std::to_string(step.limit));
    settings.SetMasterTextureLimit(step.limit);
    const std::vector<std::uint8_t> rgba = DrawWorld();
    const TexelSize drawn = SizeOfTexture(worldRenderer.TextureOf(map));
    EXPECT_EQ(drawn.width, step.width);
    EXPECT_EQ(drawn.height, step.height);
    const std::uint8_t* middle = At(rgba, 84, 68);
    EXPECT_GT(middle[0], 240) << "the field in the middle of the image";
    EXPECT_LT(middle[1], 15);
    for (const auto& [x, y] : {std::pair{23, 23}, std::pair{144, 113}}) {  // the image's far corners: sky
      EXPECT_GT(At(rgba, x, y)[2], 200) << x << "," << y;
      EXPECT_LT(At(rgba, x, y)[0], 180) << x << "," << y;
    }
  }

  // sides that do not halve evenly round down, and never below a pixel
  struct Case {
    int width, height, limit;
    int drawnWidth, drawnHeight;
  };
  const Case cases[] = {{65, 33, 1, 32, 16}, {65, 33, 3, 8, 4}, {3, 1, 3, 1, 1}, {1000, 7, 2, 250, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " limit " + std::to_string(c.limit));
    map.width = c.width;
    map.height = c.height;
    settings.SetMasterTextureLimit(c.limit);
    DrawWorld();
    const TexelSize drawn = SizeOfTexture(worldRenderer.TextureOf(map));
    EXPECT_EQ(drawn.width, c.drawnWidth);
    EXPECT_EQ(drawn.height, c.drawnHeight);
  }
}

// Anisotropic filtering makes a camera's texture mipmapped with slanted-view
// taps ("Enable" four, "ForceEnable" all the driver has), and "Disable" puts
// it back to plain linear. The smaller levels are rebuilt after every
// drawing: a map shown much smaller than its texture shows this frame's
// colours, not those of the frame the filtering was switched on.
TEST_F(GlFrame, AnisotropicFilteringSetsTheSamplingOfACamerasTexture) {
  if (gl.maxAnisotropy() <= 1) GTEST_SKIP() << "the driver has no anisotropic filtering";
  const float most = gl.maxAnisotropy();
  RenderTexture map;
  map.width = map.height = 256;
  Camera* top = MakeCamera("Untagged", Vec3(100, 20, 0), Vec3(90, 0, 0));
  top->orthographic = true;
  top->orthographicSize = 5;
  top->targetTexture.resource = &map;
  Mesh("Field", Vec3(100, 0, 0), Vec3(6, 0.2f, 6), Color::Red(), Material::kUnlitAlphaWithFade);
  Material& field = *materials.back();
  MakeCamera(Camera::kMainCameraTag, Vec3(0, 5, 0), Vec3(-30, 180, 0));
  GameObject* panel = Widget("Map", Vec2(20, 20), Vec2(40, 40));  // a sixth of the texture's size
  panel->AddComponent<RawImage>()->texture.resource = &map;
  settings.SetAnisotropicFiltering(AnisotropicFiltering::Disable);
  DrawWorld();  // a red picture in the texture before the filtering changes

  struct Case {
    const char* name;
    AnisotropicFiltering mode;
    float anisotropy;
    GLint minFilter;
    Color field;
  };
  const Case cases[] = {
      {"enabled, blue", AnisotropicFiltering::Enable, std::min(4.0f, most), GL_LINEAR_MIPMAP_LINEAR, Color::Blue()},
      {"still enabled, green", AnisotropicFiltering::Enable, std::min(4.0f, most), GL_LINEAR_MIPMAP_LINEAR,
       Color::Green()},
      {"forced, red", AnisotropicFiltering::ForceEnable, most, GL_LINEAR_MIPMAP_LINEAR, Color::Red()},
      {"disabled, blue", AnisotropicFiltering::Disable, 1, GL_LINEAR, Color::Blue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SetAnisotropicFiltering(c.mode);
    field.color = c.field;
    const std::vector<std::uint8_t> rgba = DrawWorld();
    GLfloat anisotropy = 0;
    GLint minFilter = 0;
    glBindTexture(GL_TEXTURE_2D, worldRenderer.TextureOf(map));
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_FLOAT_EQ(anisotropy, c.anisotropy);
    EXPECT_EQ(minFilter, c.minFilter);
    const std::uint8_t* middle = At(rgba, 40, 40);
    EXPECT_NEAR(middle[0], c.field.r * 255, 12);
    EXPECT_NEAR(middle[1], c.field.g * 255, 12);
    EXPECT_NEAR(middle[2], c.field.b * 255, 12);
  }
}

// Materials with an alpha below 1 are blended over what is behind them,
// whichever shader they use, and so is a figure whose material is switched to
// the unlit shader at run time with alpha = mean of r, g, b × a factor (the
// demo character of the placement screen).
TEST_F(GlFrame, TranslucentMaterialsBlendOverWhatIsBehind) {
  MakeCamera(Camera::kMainCameraTag, Vec3(0, 10, 0), Vec3(90, 0, 0));
  Mesh("Floor", Vec3(0, -0.1f, 0), Vec3(40, 0.2f, 40), Color::White(), Material::kUnlitAlphaWithFade);
  settings.SetShadowDistance(0);
  struct Case {
    const char* name;
    const char* shader;
    Color color;
    bool switchAtRunTime;
    float expectedGreen;  // 0..255 at the centre
    float tolerance;
  };
  const Case cases[] = {
      {"unlit, alpha 0.5", Material::kUnlitAlphaWithFade, Color(1, 0, 0, 0.5f), false, 127.5f, 3},
      // lit: the red's green stays 0, so what shows of green is the white floor behind
      {"standard, alpha 0.5", Material::kStandard, Color(1, 0, 0, 0.5f), false, 127.5f, 3},
      {"standard switched to unlit", Material::kStandard, Color(0.2f, 0.4f, 0.9f, 1), true,
       255 * (0.4f * 0.4f + 0.6f), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshRenderer* figure = Mesh("Figure", Vec3(0, 1, 0), Vec3(2, 2, 2), c.color, c.shader);
    if (c.switchAtRunTime) {
      Material& own = figure->material();
      own.shader = Material::kUnlitAlphaWithFade;
      const Color k = own.color;
      own.color.a = (k.r + k.g + k.b) / 3 * 0.8f;  // alpha 0.4
    }
    const std::vector<std::uint8_t> rgba = DrawWorld();
    EXPECT_NEAR(At(rgba, kW / 2, kH / 2)[1], c.expectedGreen, c.tolerance);
    EXPECT_EQ(gl.stats().transparentMeshes, 2);
    EXPECT_EQ(gl.stats().litMeshes, 0);
    w.world.DestroyImmediate(&figure->gameObject());
  }
}

// The shell reads the anti-aliasing every frame: one window shows hard edges
// at 0 samples and softened ones, in its screenshot too, once the setting says 4.
TEST(WindowShellAntiAliasing, FollowsTheSettingWithoutANewWindow) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world(1);
  Input input;
  GraphicsSettings settings;
  world.AddSystem(&input);
  world.AddSystem(&settings);
  settings.SetAntiAliasing(0);
  GameObject* eye = world.CreateObject("Camera");
  eye->SetTag(Camera::kMainCameraTag);
  eye->transform().SetPosition(Vec3(0, 20, 0));
  eye->transform().SetEulerAngles(Vec3(90, 0, 0));
  eye->AddComponent<Camera>();
  Material white;
  white.shader = Material::kUnlitAlphaWithFade;
  GameObject* box = world.CreateObject("Box");
  box->transform().SetEulerAngles(Vec3(0, 20, 0));
  box->transform().SetLocalScale(Vec3(6, 1, 6));
  box->AddComponent<MeshRenderer>()->sharedMaterial.resource = &white;

  WindowShell shell;
  ShellOptions options;
  options.width = kW;
  options.height = kH;
  std::string error;
  if (!shell.Open(world, input, options, error)) GTEST_SKIP() << "no window: " << error;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lh_aa_" + std::to_string(::getpid()) + ".png")).string();
  const Color sky = WorldRenderer().sky;
  auto softened = [&] {
    shell.Frame(world, 1.0f / 60);
    EXPECT_TRUE(shell.Screenshot(world, path, error)) << error;
    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
    EXPECT_NE(rgb, nullptr);
    if (!rgb) return -1;
    int mixed = 0;
    for (int i = 0; i < w * h; ++i) {
      const int r = rgb[i * 3];
      const bool isSky = std::abs(r - static_cast<int>(sky.r * 255 + 0.5f)) <= 2, isBox = r >= 253;
      mixed += !isSky && !isBox;
    }
    stbi_image_free(rgb);
    return mixed;
  };
  EXPECT_EQ(softened(), 0) << "no anti-aliasing: every pixel is the box's or the sky's";
  settings.SetAntiAliasing(4);
  EXPECT_GT(softened(), 100) << "four samples: the box's edges are mixed with the sky";
  settings.SetAntiAliasing(0);
  EXPECT_EQ(softened(), 0) << "and back";
  shell.Close();
  std::filesystem::remove(path);
  world.RemoveSystem(&input);
  world.RemoveSystem(&settings);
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
