/*
 * Drives a panned window over a grid with simulated fingers and checks which cells are shown,
 * where they stand and which buttons are clicked. Build makes the whole scene and steps it once,
 * so each test calls it first; the helpers then read the cells it stored. Clicks are gathered in
 * one list as cell numbers, which lets a test tell a tap from a drag. Touch screens get the
 * window's behaviour, while a desktop keeps the plain grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/GridWindow.h"

namespace lh {
namespace {

using test::ExpectRect;

// A 4 × 4 grid of 90-unit buttons, 100 units apart, in a 310 × 300 window in
// the middle of the 1000 × 500 screen (345..655 × 100..400): three columns and
// three rows fit (290 units each way), centred 10 units in from the window's
// left and 5 from its top.
class GridWindowTest : public test::UiFixture {
 protected:
  // The touch setting is made before the grid window exists, and the closing step lets the layout
  // and the window settle, so that positions can be read straight afterwards.
  void Build(bool touch) {
    application.SetTouchScreen(touch);
    w.world.AddSystem(&application);
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* window = ImageAt("Window", canvas, Vec2(), Vec2(310, 300));
    window->GetComponent<Image>()->raycastTarget = false;
    // 390 is exactly four cells and three gaps (4 × 90 + 3 × 10). Hung from the window's top
    // centre, the content overflows it by 40 units on each side until the grid window moves it.
    content = Widget("Cells", window, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(), Vec2(390, 390));
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = Vec2(90, 90);
    grid->spacing = Vec2(10, 10);
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 4;
    for (int k = 0; k < 16; ++k) {
      GameObject* cell = ImageAt(std::to_string(k), content, Vec2(), Vec2(90, 90));
      cell->AddComponent<Button>()->onClick.Subscribe([this, k] { clicked.push_back(k); });
      cells.push_back(cell);
    }
    pan = content->AddComponent<GridWindow>();
    w.Step();
  }

  // A cell without a canvas group counts as shown. With one, all three values must agree, so a
  // cell that is invisible but still takes presses, or the reverse, does not pass.
  bool Shown(int k) const {
    const auto* group = cells[static_cast<std::size_t>(k)]->GetComponent<CanvasGroup>();
    return !group || (group->alpha == 1 && group->blocksRaycasts && group->interactable);
  }
  std::vector<int> ShownCells() const {
    std::vector<int> shown;
    for (int k = 0; k < 16; ++k)
      if (Shown(k)) shown.push_back(k);
    return shown;
  }
  Vec2 Centre(int k) const {
    return cells[static_cast<std::size_t>(k)]->GetComponent<RectTransform>()->ScreenRect().center();
  }
  // The start is read once, before the press: the content may move under the finger, and a centre
  // read again later would move with it.
  void Drag(int fromCell, Vec2 by) {
    const Vec2 from = Centre(fromCell);
    Down(from);
    Move(from + by * 0.5f);
    Move(from + by);
    Up(from + by);
  }

  Application application{nullptr};
  GameObject* content = nullptr;
  GridWindow* pan = nullptr;
  std::vector<GameObject*> cells;
  std::vector<int> clicked;
};

TEST_F(GridWindowTest, ShowsTheWholeCellsThatFitCentredInTheWindowAndHidesTheRest) {
  Build(true);
  EXPECT_EQ(pan->shownColumns(), 3);
  EXPECT_EQ(pan->shownRows(), 3);
  EXPECT_EQ(ShownCells(), (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
  ExpectRect(cells[0]->GetComponent<RectTransform>()->ScreenRect(), Rect(355, 305, 90, 90));
  ExpectRect(cells[10]->GetComponent<RectTransform>()->ScreenRect(), Rect(555, 105, 90, 90));

  // A hidden cell takes no press: the pointer passes through it.
  EXPECT_EQ(ui.RaycastTop(Centre(3)), nullptr);
  Tap(Centre(5));
  EXPECT_EQ(clicked, std::vector<int>{5}) << "a tap that does not move is a click";
}

TEST_F(GridWindowTest, DraggingPansByWholeCellsWithinTheGridAndIsNoClick) {
  Build(true);
  struct Case {
    const char* name;
    Vec2 drag;  // screen pixels, y up
    int firstColumn, firstRow;
  };
  // The cases build on one another, since nothing resets the window between them. With three of
  // four columns and rows shown, the first index can only be 0 or 1. A drag of 60 out of 100 units
  // leaves it at 0, so the pan is not rounded to the nearest cell.
  const Case cases[] = {
      {"less than a cell stays", Vec2(-60, 0), 0, 0},
      {"a cell to the left brings the last column in", Vec2(-100, 0), 1, 0},
      {"further left stops at the last column", Vec2(-300, 0), 1, 0},
      {"up brings the bottom row in", Vec2(0, 130), 1, 1},
      {"down and right, past the first row and column, stops there", Vec2(450, -420), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cell 5, in column 1 and row 1, is shown at every position the window can take, so each drag
    // starts on a visible button.
    Drag(5, c.drag);
    EXPECT_EQ(pan->firstColumn(), c.firstColumn);
    EXPECT_EQ(pan->firstRow(), c.firstRow);
    // The list is not cleared between cases, so one click from an earlier drag would fail here
    // too.
    EXPECT_TRUE(clicked.empty()) << "a drag places nothing";
    // The first shown cell stands where the first one stood.
    const int first = c.firstRow * 4 + c.firstColumn;
    ExpectRect(cells[static_cast<std::size_t>(first)]->GetComponent<RectTransform>()->ScreenRect(),
               Rect(355, 305, 90, 90));
    for (int k = 0; k < 16; ++k) {
      const int column = k % 4, row = k / 4;
      EXPECT_EQ(Shown(k),
                column >= c.firstColumn && column < c.firstColumn + 3 && row >= c.firstRow && row < c.firstRow + 3)
          << "cell " << k;
    }
  }
}

TEST_F(GridWindowTest, AFingerThatWobblesOnACellStillTapsIt) {
  Build(true);
  w.world.SetScreenDensity(2);  // the slop is 8 dp: 16 pixels here
  struct Case {
    const char* name;
    Vec2 wobble;
    bool tap;
  };
  const Case cases[] = {
      {"a few pixels", Vec2(3, -2), true},
      {"just inside the slop", Vec2(0, 15.5f), true},
      {"past the slop", Vec2(17, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicked.clear();
    Down(Centre(5));
    Move(Centre(5) + c.wobble);
    Up(Centre(5) + c.wobble);
    EXPECT_EQ(clicked, c.tap ? std::vector<int>{5} : std::vector<int>{});
    // Even the 17-pixel drag, which is no longer a tap, is far short of a 100-unit cell and must
    // not pan.
    EXPECT_EQ(pan->firstColumn(), 0);
  }
}

TEST_F(GridWindowTest, TheHintIsUpExactlyWhileSomeCellsAreHidden) {
  Build(true);
  GameObject* hint = w.world.CreateObject("Drag for more");
  pan->hint = Ref<GameObject>(hint);
  w.Step();
  EXPECT_TRUE(hint->ActiveSelf());

  // A window that holds all four columns and rows (410 units: 4 × 100 less a gap, and 20 to spare).
  content->transform().Parent()->gameObject().GetComponent<RectTransform>()->sizeDelta = Vec2(410, 410);
  // A step is enough for the new window size to be measured; no drag is needed.
  w.Step();
  EXPECT_EQ(pan->shownColumns(), 4);
  EXPECT_EQ(pan->shownRows(), 4);
  EXPECT_EQ(ShownCells().size(), 16u);
  EXPECT_FALSE(hint->ActiveSelf());
}

TEST_F(GridWindowTest, OnADesktopItStandsAsideAndEveryCellStays) {
  Build(false);
  EXPECT_FALSE(pan->Enabled());
  EXPECT_EQ(ShownCells().size(), 16u);
  // On the unpanned grid this drag goes from the centre of cell 5 to that of cell 4, so press and
  // release fall on different buttons and neither is clicked. Cell 3, hidden at first on a touch
  // screen, then takes its tap.
  Drag(5, Vec2(-100, 0));
  Tap(Centre(3));
  EXPECT_EQ(clicked, std::vector<int>{3});
}

}  // namespace
}  // namespace lh
