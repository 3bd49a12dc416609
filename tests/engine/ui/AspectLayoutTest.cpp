#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "engine/platform/Application.h"
#include "engine/ui/AspectLayout.h"
#include "engine/ui/GridLayoutGroup.h"

namespace lh {
namespace {

using test::ExpectRect;

// A canvas with a panel laid out for the desktop (a 200 × 100 box at the lower
// left holding a grid of 50-unit cells) and an AspectLayout that moves it to
// the top on upright touch screens and stretches it along the foot sideways.
class AspectLayoutTest : public test::UiFixture {
 protected:
  AspectLayoutTest() {
    w.world.AddSystem(&application);
    canvas = MakeCanvas("Canvas");
    panel = Widget("Panel", canvas, Vec2(0, 0), Vec2(0, 0), Vec2(10, 10), Vec2(200, 100));
    grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = Vec2(50, 50);
    grid->constraint = GridConstraint::Flexible;
    RectTransform* target = panel->GetComponent<RectTransform>();

    up.target = Ref<RectTransform>(target);
    up.anchorMin = up.anchorMax = Vec2(0.5f, 1);
    up.pivot = Vec2(0.5f, 1);
    up.anchoredPosition = Vec2(0, -20);
    up.sizeDelta = Vec2(300, 400);
    up.scale = Vec3(2, 2, 1);
    up.cellSize = Vec2(96, 96);
    up.spacing = Vec2(4, 6);
    up.columns = 2;

    sideways.target = Ref<RectTransform>(target);
    sideways.anchorMin = Vec2(0, 0);
    sideways.anchorMax = Vec2(1, 0);
    sideways.pivot = Vec2(0.5f, 0);
    sideways.anchoredPosition = Vec2(0, 5);
    sideways.sizeDelta = Vec2(-20, 120);  // cellSize zero: the grid keeps its cells
  }

  // Woken as a scene's would be, its entries loaded first: it lays out as it wakes.
  AspectLayout* AddLayout() {
    GameObject* holder = w.world.CreateObject("Layout");
    holder->SetActive(false);
    auto* layout = holder->AddComponent<AspectLayout>();
    layout->portrait.push_back(up);
    layout->landscape.push_back(sideways);
    holder->SetActive(true);
    return layout;
  }

  RectTransform& Panel() { return *panel->GetComponent<RectTransform>(); }

  Application application{nullptr};
  GameObject* canvas;
  GameObject* panel;
  GridLayoutGroup* grid;
  AspectLayoutEntry up, sideways;
};

TEST_F(AspectLayoutTest, TouchScreensTakeTheEntriesOfTheirShapeAndDesktopsKeepTheScenesLayout) {
  struct Case {
    const char* name;
    bool touch;
    int width, height;
    AspectLayout::Shape shape;
    Rect rect;      // the panel on the screen
    Vec2 cellSize;  // its grid's cells
    int columns;    // 0: the grid's constraint stays flexible
  };
  const Case cases[] = {
      {"desktop, wide", false, 1000, 500, AspectLayout::Shape::Desktop, Rect(10, 10, 200, 100), Vec2(50, 50), 0},
      {"desktop, tall", false, 500, 1000, AspectLayout::Shape::Desktop, Rect(10, 10, 200, 100), Vec2(50, 50), 0},
      // 300 × 400 hung 20 below the top centre, scaled twice about its top edge.
      {"touch, upright", true, 500, 1000, AspectLayout::Shape::Portrait, Rect(-50, 180, 600, 800), Vec2(96, 96), 2},
      {"touch, square counts as upright", true, 600, 600, AspectLayout::Shape::Portrait, Rect(0, -220, 600, 800),
       Vec2(96, 96), 2},
      {"touch, sideways", true, 1000, 500, AspectLayout::Shape::Landscape, Rect(10, 5, 980, 120), Vec2(50, 50), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    application.SetTouchScreen(c.touch);
    w.world.SetScreenSize(c.width, c.height);
    Panel().anchorMin = Panel().anchorMax = Panel().pivot = Vec2(0, 0);
    Panel().anchoredPosition = Vec2(10, 10);
    Panel().sizeDelta = Vec2(200, 100);
    panel->transform().SetLocalScale(Vec3(1, 1, 1));
    grid->cellSize = Vec2(50, 50);
    grid->constraint = GridConstraint::Flexible;
    AspectLayout* layout = AddLayout();
    EXPECT_EQ(layout->applied(), c.shape) << "laid out as it wakes, before the first frame is drawn";
    w.Step();
    EXPECT_EQ(layout->applied(), c.shape);
    ExpectRect(Panel().ScreenRect(), c.rect);
    EXPECT_EQ(grid->cellSize, c.cellSize);
    if (c.columns) {
      EXPECT_EQ(grid->constraint, GridConstraint::FixedColumnCount);
      EXPECT_EQ(grid->constraintCount, c.columns);
      EXPECT_EQ(grid->spacing, Vec2(4, 6));
    } else {
      EXPECT_EQ(grid->constraint, GridConstraint::Flexible);
    }
    w.world.DestroyImmediate(&layout->gameObject());
  }
}

TEST_F(AspectLayoutTest, TurningThePhoneLaysOutAgainAndAnAnimatedValueIsLeftToItsAnimator) {
  application.SetTouchScreen(true);
  w.world.SetScreenSize(500, 1000);
  AspectLayout* layout = AddLayout();
  w.Step();
  ASSERT_EQ(layout->applied(), AspectLayout::Shape::Portrait);

  // Something else (an animator) moves the panel between turns: the layout
  // does not fight it frame by frame.
  Panel().anchoredPosition.x = 40;
  w.Step(3);
  EXPECT_EQ(Panel().anchoredPosition, Vec2(40, -20));

  w.world.SetScreenSize(1000, 500);
  w.Step();
  EXPECT_EQ(layout->applied(), AspectLayout::Shape::Landscape);
  ExpectRect(Panel().ScreenRect(), Rect(10, 5, 980, 120));
  EXPECT_EQ(panel->transform().LocalScale(), Vec3(1, 1, 1)) << "each shape sets the scale it wants";

  w.world.SetScreenSize(500, 1000);
  w.Step();
  EXPECT_EQ(layout->applied(), AspectLayout::Shape::Portrait);
  ExpectRect(Panel().ScreenRect(), Rect(-50, 180, 600, 800));
}

TEST_F(AspectLayoutTest, AnEntryWhoseTargetIsGoneIsSkipped) {
  application.SetTouchScreen(true);
  w.world.SetScreenSize(500, 1000);
  AspectLayoutEntry orphan = up;
  orphan.target = Ref<RectTransform>();
  orphan.sizeDelta = Vec2(1, 1);
  AspectLayout* layout = AddLayout();
  layout->portrait.insert(layout->portrait.begin(), orphan);
  w.world.SetScreenSize(1000, 500);
  w.Step();
  w.world.SetScreenSize(500, 1000);
  w.Step();
  ExpectRect(Panel().ScreenRect(), Rect(-50, 180, 600, 800));
}

}  // namespace
}  // namespace lh
