/*
 * Exercises the grid mode of CharacterPlacement: the border on the ground, the panel of cells that
 * mirrors the field, and the mapping between cell numbers and ground points that ties the two
 * together. A test builds a PlacementScene, steps it where the controller must have run, presses a
 * cell's button or calls the controller, and reads back units, icons and coins. The numbers rest
 * on one field: centre (10, 0, 4) and 6 cells a side, 2 units wide, so x runs from 4 to 16 and z
 * from -2 to 10.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/MathExpect.h"
#include "engine/assets/StateDump.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "placement/battle/PlacementSceneKit.h"

namespace {

using placement_test::PlacementScene;
using placement_test::SceneOptions;

// The default checkRange of 1.5 stays below the 2 units between neighbouring cell centres, so a
// click on one cell does not reach a troop on the next. The default placeRange of 40 is beyond the
// camera's 20 units above the field, so distance plays no part unless a test passes a smaller
// value.
SceneOptions GridOn(float checkRange = 1.5f, int placeRange = 40) {
  SceneOptions o;
  o.grid = true;
  o.checkRange = checkRange;
  o.placeRange = placeRange;
  return o;
}

// No Step is called here, so the border, the cells and the grid button have to be in place once
// the scene is built.
TEST(CharacterPlacementGrid, SetUpLaysTheBorderAndTheGridViewMirroredFromTheArmy) {
  PlacementScene s(GridOn());
  CharacterPlacement& c = *s.placer;
  EXPECT_EQ(c.GridSize(), 6);
  EXPECT_EQ(c.GridCenter(), Vec3(10, 0, 4));

  lh::GameObject* border = c.Border();
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->Name(), "3D grid Border");
  // A side of 6 cells needs 7 cubes, and the 4 corner cubes belong to two sides at once: 7 × 4 − 4
  // = 24.
  ASSERT_EQ(border->transform().ChildCount(), 24) << "(G + 1) × 4 − 4 cubes";
  for (lh::Transform* cube : border->transform().Children()) {
    SCOPED_TRACE(::testing::PrintToString(cube->Position()));
    EXPECT_FLOAT_EQ(cube->Position().y, 0) << "standing on the ground";
    EXPECT_EQ(cube->gameObject().GetComponent<lh::Collider>(), nullptr) << "the pointer ray must pass through";
    const lh::Material* m = cube->gameObject().GetComponent<lh::MeshRenderer>()->DrawnMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, "Unlit/UnlitAlphaWithFade");
    EXPECT_EQ(m->color, Color(1, 1, 1, 0.5f));
  }
  // Half a side is 6 units, so the first corner lies at x = 10 − 6 = 4 and z = 4 − 6 = -2. The
  // corner cube and the dash beside it differ in scale, which makes the order of the children part
  // of the check.
  EXPECT_EQ(border->transform().GetChild(0)->Position(), Vec3(4, 0, -2)) << "the first corner";
  EXPECT_EQ(border->transform().GetChild(0)->LocalScale(), Vec3(0.4f, 0.4f, 0.4f));
  EXPECT_EQ(border->transform().GetChild(1)->LocalScale(), Vec3(0.7f, 0.2f, 0.1f)) << "a dash along x";

  lh::GameObject* panel = s.FindPath("Canvas/GridView/Cells");
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->transform().ChildCount(), 37) << "36 cells and the arrow";
  for (int k = 0; k < 36; ++k) {
    SCOPED_TRACE(k);
    // Sibling order, object name and GridCellAt must agree on the number k. The first child of a
    // cell is its troop icon.
    lh::GameObject& cell = panel->transform().GetChild(k)->gameObject();
    EXPECT_EQ(cell.Name(), std::to_string(k));
    EXPECT_EQ(c.GridCellAt(k), &cell);
    EXPECT_FALSE(cell.transform().GetChild(0)->gameObject().ActiveSelf()) << "no troop icon yet";
  }
  EXPECT_EQ(panel->transform().GetChild(36)->gameObject().Name(), "Arrow") << "the arrow stays after the cells";
  const auto* layout = panel->GetComponent<lh::GridLayoutGroup>();
  EXPECT_NEAR(layout->cellSize.x, 66.667f, 1e-3f);
  EXPECT_NEAR(layout->spacing.x, 8.254f, 1e-3f);
  EXPECT_NEAR(layout->spacing.y, 7.879f, 1e-3f);
  EXPECT_EQ(layout->constraintCount, 6) << "the view keeps the field's square";
  EXPECT_TRUE(s.FindPath("Canvas/Buttons/GridButton")->ActiveSelf());
}

TEST(CharacterPlacementGrid, WithGridModeOffThereIsNoBorderNoCellAndEveryPointIsInside) {
  PlacementScene s;
  CharacterPlacement& c = *s.placer;
  EXPECT_EQ(c.Border(), nullptr);
  EXPECT_EQ(c.GridCellAt(0), nullptr);
  EXPECT_EQ(s.FindPath("Canvas/GridView/Cells")->transform().ChildCount(), 1) << "only the arrow";
  // FindPath gives null for an object that is switched off, so these tests read null as hidden.
  EXPECT_EQ(s.FindPath("Canvas/Buttons/GridButton"), nullptr) << "switched off";
  // The last point is just past the edge at x = 16 and is refused when grid mode is on.
  for (Vec3 p : {Vec3(100, 0, 100), Vec3(-5, 3, 0), Vec3(16.01f, 0, 4)}) {
    SCOPED_TRACE(::testing::PrintToString(p));
    EXPECT_TRUE(c.withinGrid(p));
  }
}

TEST(CharacterPlacementGrid, CellsMapToTheirGroundPointsAndBack) {
  PlacementScene s(GridOn());
  CharacterPlacement& c = *s.placer;
  struct Case {
    int cell;
    Vec3 ground;
  };
  // Numbers run along z first and then along x: cell 7 is 1 × 6 + 1, one step along each axis from
  // cell 0, so (5 + 2, 0, -1 + 2) = (7, 0, 1). Cell 35 is 5 × 6 + 5, which gives (5 + 10, 0, -1 +
  // 10) = (15, 0, 9).
  const Case cases[] = {{0, {5, 0, -1}}, {7, {7, 0, 1}}, {35, {15, 0, 9}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    EXPECT_TRUE(VecNear(c.gridIndexToPosition(k.cell), k.ground));
    EXPECT_EQ(c.positionToGridIndex(k.ground), k.cell);
  }
  struct Bounds {
    Vec3 p;
    bool inside;
  };
  // The edges themselves count as inside, a hundredth of a unit beyond does not, and the height is
  // ignored, as the point at y = 50 shows.
  const Bounds bounds[] = {
      {{16, 0, 4}, true}, {{4, 0, -2}, true}, {{16.01f, 0, 4}, false}, {{10, 0, 10.01f}, false}, {{10, 50, 4}, true}};
  for (const Bounds& b : bounds) {
    SCOPED_TRACE(::testing::PrintToString(b.p));
    EXPECT_EQ(c.withinGrid(b.p), b.inside);
  }
}

TEST(CharacterPlacementGrid, ACellWithNoGroundBelowMapsToTheZeroVectorAndTakesNoTroop) {
  PlacementScene s(GridOn());
  s.Step();
  s.FindPath("Ground")->SetActive(false);
  // The zero vector doubles as the "no ground" answer. That works because x = 0 is left of the
  // field's edge at x = 4, so the placing that follows is refused and no coins are taken.
  EXPECT_EQ(s.placer->gridIndexToPosition(7), Vec3());
  s.placer->GridCellAt(7)->GetComponent<lh::Button>()->Press();
  EXPECT_TRUE(s.placer->PlacedUnits().empty()) << "the origin lies outside the field";
  EXPECT_EQ(s.placer->Coins(), 100);
}

TEST(CharacterPlacementGrid, AClickOnACellPlacesThereAndASecondClickErases) {
  // The camera is 20 units above the field: farther than placeRange, which
  // grid clicks do not ask.
  PlacementScene s(GridOn(1.5f, 5));
  s.Step();
  CharacterPlacement& c = *s.placer;
  lh::GameObject* cell = c.GridCellAt(7);
  lh::GameObject& icon = cell->transform().GetChild(0)->gameObject();

  cell->GetComponent<lh::Button>()->Press();
  ASSERT_EQ(c.PlacedUnits().size(), 1u);
  lh::GameObject* knight = c.PlacedUnits()[0].Get();
  EXPECT_EQ(knight->Name(), "Knight(Clone)");
  EXPECT_TRUE(VecNear(knight->transform().Position(), Vec3(7, 0, 1)));
  // The angle is read back in the range 0 to 360, so the controller's rotation of -90 appears as
  // 270.
  EXPECT_NEAR(knight->transform().EulerAngles().y, 270, 1e-3f) << "−90, facing the enemy";
  EXPECT_FALSE(knight->GetComponent<lh::Collider>()->Enabled()) << "dormant";
  EXPECT_TRUE(icon.ActiveSelf());
  EXPECT_EQ(icon.GetComponent<lh::Image>()->sprite, "knight");
  // A Knight costs 30: 100 − 30 = 70. Erasing pays the whole price back.
  EXPECT_EQ(c.Coins(), 70);

  // The same button both places and erases; what it does depends on whether a troop stands within
  // checkRange of the cell.
  cell->GetComponent<lh::Button>()->Press();
  s.Step();
  EXPECT_TRUE(c.PlacedUnits().empty());
  EXPECT_TRUE(s.Tagged("Knight").empty()) << "erased";
  EXPECT_FALSE(icon.ActiveSelf());
  EXPECT_EQ(c.Coins(), 100);
}

TEST(CharacterPlacementGrid, WithAWideCheckRangeErasingClearsTheErasedUnitsOwnCell) {
  // With a range of 3 the erased troop may stand on another cell than the point asked for. The
  // icon to clear must therefore be found from the troop's position; clearing the asked cell would
  // leave the icon of cell 7 lit with no troop behind it.
  PlacementScene s(GridOn(3));
  s.Step();
  CharacterPlacement& c = *s.placer;
  c.GridCellAt(7)->GetComponent<lh::Button>()->Press();
  ASSERT_EQ(c.PlacedUnits().size(), 1u);
  // Cell 8's centre (7, 0, 3) is 2 from the troop on cell 7: within range.
  c.eraseUnit(c.gridIndexToPosition(8), false, true);
  EXPECT_TRUE(c.PlacedUnits().empty());
  EXPECT_FALSE(c.GridCellAt(7)->transform().GetChild(0)->gameObject().ActiveSelf()) << "the troop's own cell";
  EXPECT_FALSE(c.GridCellAt(8)->transform().GetChild(0)->gameObject().ActiveSelf());
  EXPECT_EQ(c.Coins(), 100);
}

TEST(CharacterPlacementGrid, TheGridButtonSwitchesTheViewAndNamesTheOtherOne) {
  PlacementScene s(GridOn());
  lh::Text* label = s.FindPath("Canvas/Buttons/GridButton/Label")->GetComponent<lh::Text>();
  lh::Animator* view = s.AnimatorAt("Canvas/GridView");
  EXPECT_FALSE(view->GetBool("show"));
  // The label names the view that the next press leads to, so it changes together with the
  // animator's "show" flag.
  s.placer->showGrid();
  EXPECT_EQ(label->GetText(), "Default 3D Layout");
  EXPECT_TRUE(view->GetBool("show"));
  s.placer->showGrid();
  EXPECT_EQ(label->GetText(), "Grid Layout");
  EXPECT_FALSE(view->GetBool("show"));
}

TEST(CharacterPlacementGrid, ACameraJoystickMeansTouchPlayOnTheGrid) {
  SceneOptions touch;
  touch.joystick = true;  // grid mode off in the asset: forced on
  touch.touch = true;
  PlacementScene s(touch);
  // On desktop the demo character appears after 1 second, so waiting 1.5 makes its absence below
  // meaningful.
  s.StepSeconds(1.5);
  CharacterPlacement& c = *s.placer;
  EXPECT_TRUE(c.Mobile());
  EXPECT_TRUE(c.levelData()->grid);
  EXPECT_NE(c.Border(), nullptr);
  EXPECT_NE(c.GridCellAt(35), nullptr);
  EXPECT_EQ(s.FindPath("Canvas/Buttons/GridButton/Label")->GetComponent<lh::Text>()->GetText(), "3D view");
  EXPECT_TRUE(s.AnimatorAt("Canvas/GridView")->GetBool("show")) << "the grid view is shown from the start";
  EXPECT_EQ(s.FindPath("Canvas/Buttons/Erase"), nullptr) << "the erase button is hidden";
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr) << "no demo character on touch devices";

  c.showGrid();  // toggles the left panel, and the grid view with it
  EXPECT_TRUE(s.AnimatorAt("Canvas/LeftPanel")->GetBool("hide panel"));
  EXPECT_FALSE(s.AnimatorAt("Canvas/GridView")->GetBool("show"));
  EXPECT_EQ(s.FindPath("Canvas/Buttons/GridButton/Label")->GetComponent<lh::Text>()->GetText(), "Grid view")
      << "in the 3D view the button names the view it leads back to";
  // Choosing a troop is the other way a demo character could come into being, so it is tried as
  // well.
  c.selectTroop(1);
  EXPECT_EQ(c.CurrentDemoCharacter(), nullptr);
}

TEST(CharacterPlacementGrid, TheStateDumpShowsTheControllersState) {
  PlacementScene s(GridOn());
  s.Step();
  s.placer->GridCellAt(0)->GetComponent<lh::Button>()->Press();
  const nlohmann::json dump = lh::DumpWorld(s.world());
  const nlohmann::json* placer = nullptr;
  // Both loops go by reference because the address of the match is kept; a copy would leave the
  // pointer dangling after the loop.
  for (const nlohmann::json& o : dump["objects"])
    for (const nlohmann::json& c : o["components"])
      if (c["type"] == "CharacterPlacement") placer = &c;
  ASSERT_NE(placer, nullptr);
  const nlohmann::json& state = (*placer)["state"];
  for (const char* name : {"selected", "currentDemoCharacter", "rotation", "placedUnits", "erasing", "eraseStartColor",
                           "coins", "battleStarted", "erasingUsingKey", "levelData", "characterStats", "gridCenter",
                           "border", "mobile", "gridSize"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(state.contains(name));
  }
  // One Knight was placed on cell 0, hence 100 − 30 coins. Units, the border and the level data
  // are dumped by name.
  EXPECT_EQ(state["coins"], 70);
  EXPECT_EQ(state["rotation"], -90);
  EXPECT_EQ(state["gridSize"], 6);
  EXPECT_EQ(state["levelData"], "Level data");
  EXPECT_EQ(state["placedUnits"], nlohmann::json::array({"Knight(Clone)"}));
  EXPECT_EQ(state["border"], "3D grid Border");
  EXPECT_EQ((*placer)["fields"]["troops"].size(), 2u);
}

}  // namespace
