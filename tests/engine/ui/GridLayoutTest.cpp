#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/GridLayoutGroup.h"

namespace lh {
namespace {

using test::ExpectRect;

class GridLayoutTest : public test::UiFixture {
 protected:
  // A 400 × 400 panel in the middle of the screen: 300..700 × 50..450.
  GridLayoutTest() {
    GameObject* canvas = MakeCanvas("Canvas");
    panel = Widget("Grid", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(400, 400));
    grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = Vec2(100, 50);
    grid->spacing = Vec2(10, 5);
  }
  std::vector<RectTransform*> AddCells(int n) {
    std::vector<RectTransform*> cells;
    for (int i = 0; i < n; ++i) {
      GameObject* cell = Widget(std::to_string(i), panel, Vec2(0.5f, 0.5f), Vec2(0.3f, 0.8f), Vec2(7, 7), Vec2(1, 1));
      cells.push_back(cell->GetComponent<RectTransform>());
    }
    return cells;
  }
  GameObject* panel;
  GridLayoutGroup* grid;
};

TEST_F(GridLayoutTest, FixedColumnsFillRowsFromTheTopLeftSkippingInactiveChildren) {
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  std::vector<RectTransform*> cells = AddCells(8);
  cells[1]->gameObject().SetActive(false);
  grid->SetLayout();
  // Laid out in order: 0, 2, 3, ... take the places 0, 1, 2, ...
  const Rect expected[] = {
      {300, 400, 100, 50}, {410, 400, 100, 50}, {520, 400, 100, 50}, {300, 345, 100, 50},
      {410, 345, 100, 50}, {520, 345, 100, 50}, {300, 290, 100, 50},
  };
  int place = 0;
  for (int i = 0; i < 8; ++i) {
    if (i == 1) continue;
    SCOPED_TRACE(i);
    ExpectRect(cells[static_cast<std::size_t>(i)]->ScreenRect(), expected[place++]);
  }
}

TEST_F(GridLayoutTest, CornerAxisAlignmentAndPaddingMoveTheBlock) {
  struct Case {
    const char* what;
    GridCorner corner;
    GridAxis axis;
    TextAnchor alignment;
    GridConstraint constraint;
    Rect first, last;  // of five cells
  };
  const Case cases[] = {
      // Flexible: (400 + 10) / 110 → 3 columns; 2 rows.
      {"flexible",
       GridCorner::UpperLeft,
       GridAxis::Horizontal,
       TextAnchor::UpperLeft,
       GridConstraint::Flexible,
       {310, 380, 100, 50},
       {420, 325, 100, 50}},
      {"from the lower right",
       GridCorner::LowerRight,
       GridAxis::Horizontal,
       TextAnchor::UpperLeft,
       GridConstraint::Flexible,
       {530, 325, 100, 50},
       {420, 380, 100, 50}},
      // Columns first: (400 - 30 + 5) / 55 → 6 rows, so one column of five.
      {"vertical",
       GridCorner::UpperLeft,
       GridAxis::Vertical,
       TextAnchor::UpperLeft,
       GridConstraint::Flexible,
       {310, 380, 100, 50},
       {310, 160, 100, 50}},
      // Two rows fixed: three columns; the block of 320 × 105 centred in 380 × 370.
      {"centred",
       GridCorner::UpperLeft,
       GridAxis::Horizontal,
       TextAnchor::MiddleCenter,
       GridConstraint::FixedRowCount,
       {340, 247.5f, 100, 50},
       {450, 192.5f, 100, 50}},
  };
  grid->padding.left = 10;
  grid->padding.right = 10;
  grid->padding.top = 20;
  grid->padding.bottom = 10;
  std::vector<RectTransform*> cells = AddCells(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid->startCorner = c.corner;
    grid->startAxis = c.axis;
    grid->childAlignment = c.alignment;
    grid->constraint = c.constraint;
    grid->SetLayout();
    ExpectRect(cells.front()->ScreenRect(), c.first);
    ExpectRect(cells.back()->ScreenRect(), c.last);
  }
}

TEST_F(GridLayoutTest, FractionalCellsAndSpacingSetFromCodeStepExactly) {
  // Six cells of 400 / 6 per row with a spacing that is not a whole number either.
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 6;
  grid->cellSize = Vec2(400.0f / 6, 400.0f / 6);
  grid->spacing = Vec2(2.6f / (6 * 1.05f) * 20, 2.6f / (6 * 1.1f) * 20);
  std::vector<RectTransform*> cells = AddCells(37);  // 36 cells and the element after them
  grid->SetLayout();
  const float stepX = grid->cellSize.x + grid->spacing.x;
  const float stepY = grid->cellSize.y + grid->spacing.y;
  struct Case {
    int child;
    int column;
    int row;
  };
  const Case cases[] = {{0, 0, 0}, {5, 5, 0}, {6, 0, 1}, {7, 1, 1}, {35, 5, 5}, {36, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    const Rect r = cells[static_cast<std::size_t>(c.child)]->ScreenRect();
    EXPECT_NEAR(r.x, 300 + stepX * static_cast<float>(c.column), 1e-3f);
    EXPECT_NEAR(r.y + r.height, 450 - stepY * static_cast<float>(c.row), 1e-3f) << "rows go down from the top";
    EXPECT_NEAR(r.width, 66.667f, 1e-3f);
    EXPECT_NEAR(r.height, 66.667f, 1e-3f);
  }

  // Left to fit the panel's width itself, those cells make five columns of 400:
  // six need 6 × 66.67 + 5 × 8.25 = 441.3 units.
  grid->constraint = GridConstraint::Flexible;
  grid->SetLayout();
  EXPECT_NEAR(cells[5]->ScreenRect().x, 300, 1e-3f) << "the sixth cell starts the second row";
  panel->GetComponent<RectTransform>()->sizeDelta = Vec2(6 * grid->cellSize.x + 5 * grid->spacing.x, 500);
  grid->SetLayout();
  EXPECT_NEAR(cells[5]->ScreenRect().x, cells[0]->ScreenRect().x + 5 * stepX, 1e-3f) << "exactly wide enough: six";
}

TEST_F(GridLayoutTest, TheUiSystemLaysOutEachFrame) {
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 2;
  std::vector<RectTransform*> cells = AddCells(3);
  w.Step();
  ExpectRect(cells[2]->ScreenRect(), Rect(300, 345, 100, 50));
  // A cell moved to the front takes the first place at the next frame.
  cells[2]->transform().SetAsFirstSibling();
  grid->cellSize = Vec2(60, 60);
  w.Step();
  ExpectRect(cells[2]->ScreenRect(), Rect(300, 390, 60, 60));
  ExpectRect(cells[1]->ScreenRect(), Rect(300, 325, 60, 60));
}

// One pass of the UI system lays out a group before the groups inside it,
// whatever order the groups were made in, and leaves groups on inactive
// objects alone.
TEST_F(GridLayoutTest, TheUiSystemLaysOutOuterGroupsFirstAndOnlyActiveOnes) {
  w.world.DestroyImmediate(grid);  // the panel's group comes back after the inner one
  GameObject* inner = Widget("Inner", panel, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(1, 1));
  auto* innerGrid = inner->AddComponent<GridLayoutGroup>();
  innerGrid->cellSize = Vec2(50, 50);  // flexible: as many columns as the width the outer group gives it
  std::vector<RectTransform*> cells;
  for (const char* name : {"a", "b"})
    cells.push_back(Widget(name, inner, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(1, 1))->GetComponent<RectTransform>());
  grid = panel->AddComponent<GridLayoutGroup>();
  grid->cellSize = Vec2(200, 200);

  GameObject* canvas = &panel->transform().Parent()->gameObject();
  GameObject* hidden = Widget("Hidden", canvas, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(400, 400));
  hidden->AddComponent<GridLayoutGroup>()->cellSize = Vec2(30, 30);
  RectTransform* hiddenCell = Widget("c", hidden, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(), Vec2(1, 1))->GetComponent<RectTransform>();
  hidden->SetActive(false);

  ui.UpdateLayouts();
  ExpectRect(inner->GetComponent<RectTransform>()->ScreenRect(), Rect(300, 250, 200, 200));
  ExpectRect(cells[0]->ScreenRect(), Rect(300, 400, 50, 50));
  ExpectRect(cells[1]->ScreenRect(), Rect(350, 400, 50, 50));
  EXPECT_EQ(hiddenCell->sizeDelta, Vec2(1, 1)) << "a group on an inactive object is not laid out";
}

}  // namespace
}  // namespace lh
