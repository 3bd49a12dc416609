#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace lh {
namespace {

using test::ExpectRect;

class RectTransformTest : public test::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndPositionPlaceTheRectangle) {
  GameObject* canvas = MakeCanvas("Canvas");
  // Stretched with the canvas, 50 px in from the sides and 25 from top and bottom.
  GameObject* panel = w.world.CreateObject("Panel", &canvas->transform());
  auto* panelRect = panel->AddComponent<RectTransform>();
  panelRect->anchorMin = Vec2(0, 0);
  panelRect->anchorMax = Vec2(1, 1);
  // With stretched anchors sizeDelta is added to the parent's size, so negative values shrink the
  // panel: 1000 - 100 = 900 wide and 500 - 50 = 450 high.
  panelRect->sizeDelta = Vec2(-100, -50);
  ExpectRect(panelRect->ScreenRect(), Rect(50, 25, 900, 450));
  // rect() is local and starts from the pivot, here the middle, which gives minus half the size as
  // its corner.
  ExpectRect(panelRect->rect(), Rect(-450, -225, 900, 450));

  // Pinned near the panel's lower-right corner by its own lower-right corner.
  RectTransform* button =
      Place(w.world.CreateObject("Button", &panel->transform()), Vec2(1, 0), Vec2(1, 0), Vec2(-10, 20), Vec2(200, 100));
  // The panel's lower-right corner is (950, 25). The offset (-10, 20) puts the button's pivot at
  // (940, 45), and its width of 200 extends to the left from there.
  ExpectRect(button->ScreenRect(), Rect(740, 45, 200, 100));
  ExpectRect(button->rect(), Rect(-200, 0, 200, 100));
  // The left and bottom edges belong to the rectangle while the right edge doesn't, so neighbours
  // that share an edge don't both claim a point on it.
  EXPECT_TRUE(button->ContainsScreenPoint(Vec2(740, 45)));
  EXPECT_TRUE(button->ContainsScreenPoint(Vec2(939.9f, 144.9f)));
  EXPECT_FALSE(button->ContainsScreenPoint(Vec2(940, 100))) << "the right edge is outside";
  EXPECT_FALSE(button->ContainsScreenPoint(Vec2(739, 100)));

  // The parent's stretch follows the screen.
  w.world.SetScreenSize(1200, 500);
  // The panel now ends at x = 1150, so the button starts at 1150 - 10 - 200 = 940.
  ExpectRect(button->ScreenRect(), Rect(940, 45, 200, 100));
}

TEST_F(RectTransformTest, LocalScaleScalesAboutThePivotThroughTheParents) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = Widget("Panel", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(400, 200));
  RectTransform* child =
      Place(w.world.CreateObject("Child", &panel->transform()), Vec2(1, 1), Vec2(1, 1), Vec2(0, 0), Vec2(100, 50));
  // The panel covers 300..700 × 150..350, and the child fills its upper-right corner.
  ExpectRect(child->ScreenRect(), Rect(600, 300, 100, 50));

  child->transform().SetLocalScale(Vec3(0.5f, 2, 1));  // about its own pivot, the upper-right corner
  // The corner (700, 350) stays put while the width is halved and the height doubled.
  ExpectRect(child->ScreenRect(), Rect(650, 250, 50, 100));

  panel->transform().SetLocalScale(Vec3(2, 2, 1));  // the panel's pivot is the screen centre
  // Doubling about (500, 250) moves the panel's upper-right corner to (900, 450), and the child's
  // size of 50 × 100 becomes 100 × 200.
  ExpectRect(child->ScreenRect(), Rect(800, 250, 100, 200));
  EXPECT_TRUE(child->ContainsScreenPoint(Vec2(850, 300)));
  EXPECT_FALSE(child->ContainsScreenPoint(Vec2(700, 300)));

  Vec2 local;
  ASSERT_TRUE(child->ScreenPointToLocalPoint(Vec2(900, 450), local));
  EXPECT_NEAR(local.x, 0, 1e-4f);
  EXPECT_NEAR(local.y, 0, 1e-4f);
  // The scales multiply to 1 across and 4 up, so the pixel offset (-50, -100) from the pivot is
  // (-50, -25) in local units.
  ASSERT_TRUE(child->ScreenPointToLocalPoint(Vec2(850, 350), local));
  EXPECT_NEAR(local.x, -50, 1e-4f);
  EXPECT_NEAR(local.y, -25, 1e-4f);

  // A scale of zero can't be divided out again, so the conversion reports failure instead of
  // giving a point.
  child->transform().SetLocalScale(Vec3(0, 1, 1));
  EXPECT_FALSE(child->ScreenPointToLocalPoint(Vec2(850, 300), local)) << "a flattened rectangle has no inside";
  EXPECT_FALSE(child->ContainsScreenPoint(Vec2(900, 300)));
}

// The factor blends the width and height ratios as powers: 1600 / 800 = 2 and 600 / 600 = 1 at
// match 0.5 give the square root of 2. Where both ratios agree, as for 400 × 300, the match has no
// influence.
TEST_F(RectTransformTest, CanvasScalerFollowsTheReferenceResolution) {
  struct Case {
    Vec2 screen;
    Vec2 reference;
    float match;
    float expected;
  };
  const Case cases[] = {
      {{1600, 600}, {800, 600}, 0.0f, 2.0f},                                           // width
      {{1600, 600}, {800, 600}, 1.0f, 1.0f},                                           // height
      {{1600, 600}, {800, 600}, 0.5f, 1.41421f},                                       // geometric blend
      {{400, 300}, {800, 600}, 0.3f, 0.5f},      {{1600, 600}, {0, 600}, 0.0f, 1.0f},  // nonsense reference: unscaled
  };
  GameObject* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  for (const Case& c : cases) {
    w.world.SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    scaler->referenceResolution = c.reference;
    scaler->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  // A square reference with Expand: the screen's shorter side is always 720
  // units, held upright or sideways; Shrink: the longer side is.
  struct MatchCase {
    Vec2 screen;
    ScreenMatchMode mode;
    float expected;
  };
  // Expand takes the smaller of the two ratios and Shrink the larger. For 2340 × 1080 they are
  // 3.25 and 1.5, so Expand gives 1.5.
  const MatchCase matchCases[] = {
      {{1280, 720}, ScreenMatchMode::Expand, 1.0f},  {{720, 1280}, ScreenMatchMode::Expand, 1.0f},
      {{2340, 1080}, ScreenMatchMode::Expand, 1.5f}, {{1080, 2340}, ScreenMatchMode::Expand, 1.5f},
      {{1440, 720}, ScreenMatchMode::Shrink, 2.0f},  {{720, 1440}, ScreenMatchMode::Shrink, 2.0f},
  };
  scaler->referenceResolution = Vec2(720, 720);
  scaler->matchWidthOrHeight = 0.5f;  // ignored by both
  for (const MatchCase& c : matchCases) {
    w.world.SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    scaler->screenMatchMode = c.mode;
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode);
  }
  scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.5f);
  // A negative factor would mirror the canvas, so it counts as 1.
  scaler->scaleFactor = -3;
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.0f);
}

// On a touch screen a canvas unit is never drawn under half a dp, so a
// 96-unit button stays 48 dp wide on a screen shorter than the smallest phone
// (a phone's browser held sideways, 340 dp between its bars); a desktop, and a
// canvas of constant pixel size, keep the scaler's own factor.
TEST_F(RectTransformTest, OnATouchScreenAUnitIsAtLeastHalfADp) {
  Application application{nullptr};
  w.world.AddSystem(&application);
  GameObject* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->referenceResolution = Vec2(1280, 720);
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  struct Case {
    bool touch;
    int width, height;
    float density;
    float expected;
  };
  const Case cases[] = {
      {true, 2532, 1020, 3, 1.5f},       // 1020 / 720 = 1.417 would give 47.2 dp buttons
      {false, 2532, 1020, 3, 1.41667f},  // a desktop window of that size
      {true, 2340, 1080, 2.75f, 1.5f},   // 1.5 already gives 0.545 dp a unit
      {true, 640, 360, 1, 0.5f},         // the smallest phone: exactly half a dp
      {true, 1280, 720, 1, 1.0f},
  };
  for (const Case& c : cases) {
    application.SetTouchScreen(c.touch);
    w.world.SetScreenSize(c.width, c.height);
    w.world.SetScreenDensity(c.density);
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.expected, 1e-4f)
        << c.width << "x" << c.height << " density " << c.density << (c.touch ? " touch" : " desktop");
  }
  application.SetTouchScreen(true);
  w.world.SetScreenSize(2532, 1020);
  w.world.SetScreenDensity(3);
  scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 1;
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.0f) << "a constant pixel size is the scene's choice";
  w.world.RemoveSystem(&application);
}

TEST_F(RectTransformTest, ScaledCanvasMapsCanvasUnitsToPixels) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->referenceResolution = Vec2(500, 250);  // the 1000 × 500 screen: 2 px a unit
  GameObject* box = Widget("Box", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(50, 25), Vec2(100, 50));
  auto* rt = box->GetComponent<RectTransform>();
  // The box's centre is 50 × 2 and 25 × 2 px from the screen's centre, at (600, 300), and its size
  // doubles to 200 × 100.
  ExpectRect(rt->ScreenRect(), Rect(500, 250, 200, 100));
  // A corner anchor sits at the screen's corner whatever the scale.
  RectTransform* corner =
      Place(w.world.CreateObject("Corner", &canvas->transform()), Vec2(1, 1), Vec2(1, 1), Vec2(-10, -10), Vec2(20, 20));
  ExpectRect(corner->ScreenRect(), Rect(940, 440, 40, 40));

  Vec2 local;
  ASSERT_TRUE(rt->ScreenPointToLocalPoint(Vec2(700, 350), local));
  EXPECT_NEAR(local.x, 50, 1e-4f);
  EXPECT_NEAR(local.y, 25, 1e-4f);
  EXPECT_NEAR(rt->LocalPointToScreenPoint(Vec2(-50, -25)).x, 500, 1e-4f);

  // Setting a screen position is solved for anchoredPosition: (100 - 500) / 2 = -200 and (60 -
  // 250) / 2 = -95, measured from the centre anchor.
  rt->SetScreenPosition(Vec2(100, 60));
  EXPECT_NEAR(rt->ScreenPosition().x, 100, 1e-3f);
  EXPECT_NEAR(rt->ScreenPosition().y, 60, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.x, -200, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, -95, 1e-3f);
}

TEST_F(RectTransformTest, LocalPointsAreMeasuredFromThePivotInCanvasUnits) {
  // A 200 × 200 touch pad in the lower-left corner of a canvas at 2 px a unit
  // (the 1000 × 500 screen against 500 × 250): the pad covers 80..480 × 60..460 px.
  GameObject* canvas = MakeCanvas("Canvas");
  canvas->AddComponent<CanvasScaler>()->referenceResolution = Vec2(500, 250);
  struct Case {
    const char* what;
    Vec2 pivot;
    Vec2 screen;
    Vec2 local;
  };
  // For the pivot at the upper right, which lies at (480, 460), the point (380, 260) is (-100,
  // -200) px away, or (-50, -100) units.
  const Case cases[] = {
      {"pivot at the lower left", {0, 0}, {380, 260}, {150, 100}},
      {"the far corner", {0, 0}, {480, 460}, {200, 200}},
      {"pivot at the upper right", {1, 1}, {380, 260}, {-50, -100}},
      {"pivot in the middle", {0.5f, 0.5f}, {380, 260}, {50, 0}},
      {"outside the pad still converts", {0, 0}, {0, 0}, {-40, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* pad = w.world.CreateObject("Pad", &canvas->transform());
    // Placed by its pivot, so the rectangle stays on the same pixels for every pivot.
    RectTransform* rt =
        Place(pad, Vec2(0, 0), c.pivot, Vec2(40, 30) + Vec2(200 * c.pivot.x, 200 * c.pivot.y), Vec2(200, 200));
    ExpectRect(rt->ScreenRect(), Rect(80, 60, 400, 400));
    Vec2 local;
    // Success means only that the point could be converted, not that it is inside the rectangle.
    ASSERT_TRUE(rt->ScreenPointToLocalPoint(c.screen, local));
    EXPECT_NEAR(local.x, c.local.x, 1e-3f);
    EXPECT_NEAR(local.y, c.local.y, 1e-3f);
    const Vec2 back = rt->LocalPointToScreenPoint(local);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
    EXPECT_EQ(rt->rect().x, -200 * c.pivot.x) << "rect() is measured from the pivot too";
    w.world.DestroyImmediate(pad);
  }
}

// The position is worked out in the parent's space, so the hand's own zero scale doesn't matter:
// (300 - 100) / 2 = 100 and (200 - 100) / 2 = 50.
TEST_F(RectTransformTest, SetScreenPositionUnderAScaledParent) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = Widget("Panel", canvas, Vec2(0, 0), Vec2(0, 0), Vec2(100, 100), Vec2(300, 300));
  panel->transform().SetLocalScale(Vec3(2, 2, 1));
  GameObject* hand = Widget("Hand", panel, Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(10, 10));
  hand->transform().SetLocalScale(Vec3(0, 0, 1));  // even while shrunk to nothing
  auto* rt = hand->GetComponent<RectTransform>();
  rt->SetScreenPosition(Vec2(300, 200));
  EXPECT_NEAR(rt->ScreenPosition().x, 300, 1e-3f);
  EXPECT_NEAR(rt->ScreenPosition().y, 200, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.x, 100, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, 50, 1e-3f);
}

// Anchors then refer to the screen itself, at one pixel a unit.
TEST_F(RectTransformTest, OutsideAnyCanvasTheScreenIsTheParent) {
  GameObject* loose = w.world.CreateObject("Loose");
  RectTransform* rt = Place(loose, Vec2(0, 0), Vec2(0, 0), Vec2(10, 20), Vec2(30, 40));
  ExpectRect(rt->ScreenRect(), Rect(10, 20, 30, 40));
  EXPECT_EQ(rt->canvas(), nullptr);
}

TEST_F(RectTransformTest, WorldSpaceCanvasProjectsThroughTheUiSystem) {
  GameObject* bar = w.world.CreateObject("HealthBar");
  auto* canvas = bar->AddComponent<Canvas>();
  canvas->renderMode = CanvasRenderMode::WorldSpace;
  // Sizes are world units here: 2 × 0.5 around the position (10, 3) spans 9..11 × 2.75..3.25.
  RectTransform* rt = Place(bar, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(2, 0.5f));
  bar->transform().SetPosition(Vec3(10, 3, 0));

  Vec3 corners[4];
  // Corner 0 is the lower left and corner 2 the upper right, diagonally opposite.
  rt->GetWorldCorners(corners);
  EXPECT_NEAR(corners[0].x, 9, 1e-4f);
  EXPECT_NEAR(corners[0].y, 2.75f, 1e-4f);
  EXPECT_NEAR(corners[2].x, 11, 1e-4f);
  EXPECT_NEAR(corners[2].y, 3.25f, 1e-4f);

  Vec2 local;
  EXPECT_FALSE(rt->ScreenPointToLocalPoint(Vec2(0, 0), local));
  ExpectRect(rt->ScreenRect(), Rect());  // no projector yet
  // The projector returns an optional, which leaves room for a point with no place on the screen.
  // This one maps a world unit to 100 px.
  ui.SetWorldToScreen([](Vec3 p) { return std::optional<Vec2>(Vec2(p.x * 100, p.y * 100)); });
  ExpectRect(rt->ScreenRect(), Rect(900, 275, 200, 50));
}

}  // namespace
}  // namespace lh
