// Set-up, the placement field, its dashed border and the grid view.

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Primitives.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "menus/CamJoystick.h"
#include "placement/battle/CharacterPlacement.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/PlacementProgress.h"

CharacterPlacement::CharacterPlacement() = default;
CharacterPlacement::~CharacterPlacement() = default;

// The order of steps matters. The touch override must set data.grid before it is read below, and
// gridSize and gridCenter must both be known before the border and the cells are made, since
// Field() is built from these two. The progress check comes last and may replace the scene.
void CharacterPlacement::Awake() {
  levelData_.resource = LevelData::Load(world());
  mobile = CamJoystick::InPlay(world()) != nullptr;  // touch play
  // Without the asset gridSize stays 0 and gridMode() is false; the border, the cells, the title
  // and the end-screen check are all skipped.
  if (!levelData_) {
    lh::Log::Error("CharacterPlacement on " + gameObject().Path() + ": no resource \"" +
                   std::string(LevelData::kResourceName) + "\" of type LevelData; nothing can be placed");
    return;
  }
  LevelData& data = *levelData_.resource;
  checkSceneValues();
  // Touch play places troops through the grid view's cells, so the grid is forced on and its view
  // opened whatever the asset says. The erase button goes away because a tap on an occupied cell
  // already erases.
  if (mobile) {
    data.grid = true;  // the shared in-memory asset only; the file is never written
    if (lh::Text* label = gridButtonText.Get()) label->SetText(kMobileGridLabel);
    if (lh::Text* hint = viewHint.Get()) hint->SetText(kTapHint);
    if (lh::Animator* view = grid.Get()) view->SetBool("show", true);
    if (lh::Image* erase = eraseButton.Get()) erase->gameObject().SetActive(false);
  }
  // The asset holds half the side: a value of 5 gives 10 cells per side.
  gridSize = 2 * data.gridSize;
  if (EnemyArmy* army = world().FindObjectOfType<EnemyArmy>(true))
    gridCenter = PlacementGrid::CenterFromArmy(army->transform().Position());
  else
    lh::Log::Error("CharacterPlacement on " + gameObject().Path() +
                   ": the scene has no EnemyArmy; the placement grid is centred on the origin");
  // With the grid off there is neither border nor cells, and the button that would toggle the view
  // is hidden.
  if (data.grid) {
    createBorder();
    initializeGrid();
  } else if (lh::GameObject* toggle = gridButton.Get()) {
    toggle->SetActive(false);
  }

  // The end-screen check: past the last level there is no level to set up.
  const int level = PlacementProgress(lh::PrefsSystem::Of(world()).prefs()).Level();
  const EnemyArmyLevel* record = data.LevelAt(level);
  // LevelAt gives null when no record exists for the stored level. The flag is set before the load
  // so that later steps of this component can tell that set-up stopped here.
  if (!record) {
    sentToEndScreen = true;
    lh::AssetDatabase::Of(world()).LoadScene(world(), kEndScreenScene);
    return;
  }
  // Stored levels count from 0 and the title from 1: level 0 reads "Level 1 - " and the scene's
  // name.
  if (lh::Text* title = levelInfo.Get()) title->SetText("Level " + std::to_string(level + 1) + " - " + record->scene);
}

// Scene values the controller cannot play without, named with the object
// that holds them. Play goes on with what there is.
void CharacterPlacement::checkSceneValues() const {
  const std::string where = "CharacterPlacement on " + gameObject().Path() + ": ";
  if (troops.empty()) lh::Log::Error(where + "troops is empty; no troop can be placed");
  if (indicator) {
    std::vector<lh::Collider*> colliders;
    indicator.root->GetComponentsInChildren<lh::Collider>(colliders, true);
    if (!colliders.empty())
      lh::Log::Error(where + "the indicator \"" + indicator.root->Name() +
                     "\" carries a collider; its tiles would catch the pointer ray, so theirs are removed");
  }
}

// Touch play never reaches pointerInput; there a tap on the ground only brings up the hint, and
// troops go through gridClick.
void CharacterPlacement::Update() {
  battleWatch();
  if (!mobile)
    pointerInput();
  else
    tapHint();
}

bool CharacterPlacement::inSceneView() const {
  // The grid view hidden: the touch layout's 3D view (the troop panel's own
  // arrow may hide the panel alone while the grid view stays).
  const lh::Animator* view = grid.Get();
  // Without a grid animator this is false, so the tap hint never shows.
  return view && !view->GetBool("show");
}

// Follows the first finger across frames: a touch that begins off the UI arms tapDown, moving too
// far disarms it, and lifting while still armed starts the hint's countdown.
void CharacterPlacement::tapHint() {
  lh::Text* hint = viewHint.Get();
  if (!hint) return;
  // Unscaled time lets the hint run out even when the speed setting has paused the game.
  hintLeft = std::max(0.0f, hintLeft - time().unscaledDeltaTime);
  const lh::Input* input = lh::Input::Find(world());
  const lh::UiSystem* ui = lh::UiSystem::Find(world());
  if (input && input->touchCount() > 0 && !placementClosed && inSceneView()) {
    const lh::Touch& finger = input->GetTouch(0);
    if (finger.phase == lh::TouchPhase::Began) {
      // A touch that begins on a UI element is never a tap on the view, even if it slides off.
      // Without a UI system each touch counts as on the view.
      tapDown = !(ui && ui->RaycastTop(finger.position));
      tapStart = finger.position;
    }
    // Checked before the release below, so a finger lifted too far away is no tap. From (100,
    // 100), a release at (120, 110) is about 22.4 pixels off and counts; one at (130, 100) is 30
    // off and does not. Coming back to the start does not arm it again.
    if (tapDown && Vec2::Distance(finger.position, tapStart) > kTapSlopPx) tapDown = false;
    if (tapDown && finger.phase == lh::TouchPhase::Ended) {
      tapDown = false;
      hintLeft = kHintTime;
    }
  }
  // Starting the battle or returning to the grid view ends the hint in the same frame instead of
  // letting its time run out.
  if (placementClosed || !inSceneView()) hintLeft = 0;
  const bool show = hintLeft > 0;
  if (hint->gameObject().ActiveSelf() != show) hint->gameObject().SetActive(show);
}

// --- the field ------------------------------------------------------------------

bool CharacterPlacement::gridMode() const { return levelData_ && levelData_->grid; }

// Each cube is a child of one root object, so startBattle removes the whole border by destroying
// that root.
void CharacterPlacement::createBorder() {
  lh::GameObject* root = world().CreateObject(kBorderName);
  root->transform().SetPosition(gridCenter);
  border = root;
  const Color colour = levelData_ ? levelData_->borderColor : Color::White();
  lh::PhysicsWorld& physics = lh::PhysicsWorld::Of(world());
  for (const PlacementGrid::BorderPost& post : Field().BorderPosts()) {
    lh::RaycastHit hit;
    // The ray goes straight down from the post's probe point, so each cube sits at the height of
    // the ground under it; a miss leaves a gap in the border.
    if (!physics.Raycast(post.probeOrigin, Vec3(0, -1, 0), hit)) continue;  // no ground: no cube
    lh::GameObject* cube = lh::CreatePrimitive(world(), lh::PrimitiveType::Cube);
    cube->transform().SetParent(&root->transform(), false);
    // The world position is set after parenting, so the cube lands on the hit point wherever the
    // root stands.
    cube->transform().SetPosition(hit.point);
    // Removed at once, not at a later clean-up, because the next posts' rays are cast within this
    // same loop and could otherwise hit this cube instead of the ground.
    if (lh::Collider* collider = cube->GetComponent<lh::Collider>()) world().DestroyImmediate(collider);
    if (lh::MeshRenderer* renderer = cube->GetComponent<lh::MeshRenderer>()) {
      renderer->material().shader = lh::Material::kUnlitAlphaWithFade;
      renderer->material().color = colour;
    }
    cube->transform().SetLocalScale(post.scale);
  }
}

// Builds one clickable cell per field cell and keeps three things equal for each: its place in
// gridCells, its name and its sibling index. gridClick and GridCellAt rely on that shared index.
void CharacterPlacement::initializeGrid() {
  lh::GridLayoutGroup* layout = gridPanel.Get();
  if (!layout) return;
  const PlacementGrid field = Field();
  layout->cellSize = field.ViewCellSize();
  layout->spacing = field.ViewSpacing();
  // A 400-unit panel holds only five of these cells by its width: fix the
  // columns at G so that the view keeps the field's square.
  layout->constraint = lh::GridConstraint::FixedColumnCount;
  layout->constraintCount = gridSize;
  gridCells.clear();
  // The layout is already sized at this point; without a cell template the view simply stays
  // empty.
  if (!gridCell) return;
  lh::Transform& panel = layout->transform();
  const lh::Ref<CharacterPlacement> self(this);
  for (int k = 0; k < field.CellCount(); ++k) {
    lh::GameObject* cell = world().Instantiate(*gridCell.root, &panel);
    cell->transform().SetAsLastSibling();
    // The first child is the troop icon. It must start hidden, because gridClick takes an active
    // icon to mean that the cell holds a troop.
    if (cell->transform().ChildCount() > 0) cell->transform().GetChild(0)->gameObject().SetActive(false);
    // The name carries the index: the click handler below parses it back to learn which cell was
    // pressed, so renaming a cell breaks its click.
    cell->SetName(std::to_string(k));
    gridCells.emplace_back(cell);
    if (lh::Button* click = cell->GetComponent<lh::Button>()) {
      const lh::Ref<lh::GameObject> clicked(cell);
      // The handler captures references rather than raw pointers and resolves them on each click,
      // so a click after the controller or the cell is gone does nothing.
      click->onClick.Subscribe([self, clicked] {
        CharacterPlacement* placer = self.Get();
        lh::GameObject* c = clicked.Get();
        if (!placer || !c) return;
        int index = 0;
        const std::string& name = c->Name();
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
        // The whole name must be a number: "12" gives cell 12, while "12a" or an empty name is
        // ignored.
        if (error != std::errc() || end != name.data() + name.size()) return;
        placer->gridClick(index, *c);
      });
    }
  }
  // Cells were each moved to the end, which leaves an arrow already in the panel in front of them.
  // Moving it to index CellCount() shifts the cells back to start at 0: with 100 cells they take 0
  // to 99 and the arrow 100.
  if (lh::GameObject* arrow = gridArrow.Get()) arrow->transform().SetSiblingIndex(field.CellCount());
}

int CharacterPlacement::positionToGridIndex(Vec3 position) const { return Field().PositionToGridIndex(position); }

// The probe point fixes the column and the hit supplies the height, so cells over uneven ground
// return different heights.
Vec3 CharacterPlacement::gridIndexToPosition(int index) const {
  lh::RaycastHit hit;
  if (!lh::PhysicsWorld::Of(world()).Raycast(Field().ProbeOrigin(index), Vec3(0, -1, 0), hit)) return Vec3();
  return hit.point;
}

bool CharacterPlacement::withinGrid(Vec3 position) const { return !gridMode() || Field().Contains(position); }

lh::GameObject* CharacterPlacement::GridCellAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= gridCells.size()) return nullptr;
  return gridCells[static_cast<std::size_t>(index)].Get();
}

// The icon's active state decides between erasing and placing, so whatever places or erases a
// troop has to keep the icon in step. A cell with no child counts as empty.
void CharacterPlacement::gridClick(int clickedIndex, lh::GameObject& cell) {
  // startBattle only begins hiding the view, so clicks can still arrive while it slides away; they
  // must not change the troops.
  if (placementClosed) return;
  const Vec3 position = gridIndexToPosition(clickedIndex);
  const bool holdsTroop = cell.transform().ChildCount() > 0 && cell.transform().GetChild(0)->gameObject().ActiveSelf();
  if (holdsTroop)
    eraseUnit(position, false, true);
  else
    placeUnit(position, true);
}

void CharacterPlacement::showGrid() {
  if (mobile) {
    // The touch layout's 3D view clears the screen of the grid view and the
    // troop panel together; back from it, both come back. The button names
    // the view it leads to.
    lh::Animator* view = grid.Get();
    if (!view) return;
    // The animator's flag is the only record of which view is open. Here shown is the state being
    // switched to, and the troop panel is hidden exactly when the grid view is.
    const bool shown = !view->GetBool("show");
    view->SetBool("show", shown);
    setLeftPanelHidden(!shown);
    // Has to follow SetBool, since inSceneView() reads the flag just written. Leaving the grid
    // view sets it to false, so the button then reads "Grid view".
    if (lh::Text* label = gridButtonText.Get()) label->SetText(inSceneView() ? kMobileSceneLabel : kMobileGridLabel);
    return;
  }
  // The label is flipped by its own text and the view by its animator flag, so the two match only
  // if the scene starts them matching. Text other than "Grid Layout" turns into "Grid Layout".
  if (lh::Text* label = gridButtonText.Get())
    label->SetText(label->GetText() == kGridLayoutLabel ? kDefaultLayoutLabel : kGridLayoutLabel);
  if (lh::Animator* view = grid.Get()) view->SetBool("show", !view->GetBool("show"));
}

// --- reflection -------------------------------------------------------------------

void CharacterPlacement::Describe(lh::TypeBuilder<CharacterPlacement>& t) {
  t.Name("CharacterPlacement");
  t.Field<&CharacterPlacement::leftPanelAnimator>("leftPanelAnimator");
  t.Field<&CharacterPlacement::endPanel>("endPanel");
  t.Field<&CharacterPlacement::buttonsAnimator>("buttonsAnimator");
  t.Field<&CharacterPlacement::gamePanel>("gamePanel");
  t.Field<&CharacterPlacement::grid>("grid");
  t.Field<&CharacterPlacement::transition>("transition");
  t.Field<&CharacterPlacement::cameraAnimator>("cameraAnimator");
  t.Field<&CharacterPlacement::characterPanel>("characterPanel");
  t.Field<&CharacterPlacement::button>("button");
  t.Field<&CharacterPlacement::indicator>("indicator");
  t.Field<&CharacterPlacement::characterStatsPanel>("characterStatsPanel");
  t.Field<&CharacterPlacement::topDownMapPanel>("topDownMapPanel");
  t.Field<&CharacterPlacement::gridCell>("gridCell");
  t.Field<&CharacterPlacement::gridButton>("gridButton");
  t.Field<&CharacterPlacement::eraseButton>("eraseButton");
  t.Field<&CharacterPlacement::statsButton>("statsButton");
  t.Field<&CharacterPlacement::topDownButton>("topDownButton");
  t.Field<&CharacterPlacement::battleIndicator>("battleIndicator");
  t.Field<&CharacterPlacement::statsName>("statsName");
  t.Field<&CharacterPlacement::statsDamage>("statsDamage");
  t.Field<&CharacterPlacement::statsHealth>("statsHealth");
  t.Field<&CharacterPlacement::statsRange>("statsRange");
  t.Field<&CharacterPlacement::statsSpeed>("statsSpeed");
  t.Field<&CharacterPlacement::coinsText>("coinsText");
  t.Field<&CharacterPlacement::levelInfo>("levelInfo");
  t.Field<&CharacterPlacement::gridButtonText>("gridButtonText");
  t.Field<&CharacterPlacement::viewHint>("viewHint");
  t.Field<&CharacterPlacement::speedSetting>("speedSetting");
  t.Field<&CharacterPlacement::gridPanel>("gridPanel");
  t.Field<&CharacterPlacement::gridArrow>("gridArrow");
  t.Field<&CharacterPlacement::hideButtonText>("hideButtonText");
  t.Field<&CharacterPlacement::troops>("troops");
  t.State<&CharacterPlacement::selected>("selected");
  t.State<&CharacterPlacement::currentDemoCharacter>("currentDemoCharacter");
  t.State<&CharacterPlacement::rotation>("rotation");
  t.State<&CharacterPlacement::placedUnits>("placedUnits");
  t.State<&CharacterPlacement::erasing>("erasing");
  t.State<&CharacterPlacement::eraseStartColor>("eraseStartColor");
  t.State<&CharacterPlacement::coins>("coins");
  t.State<&CharacterPlacement::battleStarted>("battleStarted");
  t.State<&CharacterPlacement::erasingUsingKey>("erasingUsingKey");
  // Registered without the member's trailing underscore.
  t.State<&CharacterPlacement::levelData_>("levelData");
  t.State<&CharacterPlacement::characterStats>("characterStats");
  t.State<&CharacterPlacement::gridCenter>("gridCenter");
  t.State<&CharacterPlacement::border>("border");
  t.State<&CharacterPlacement::mobile>("mobile");
  t.State<&CharacterPlacement::gridSize>("gridSize");
  t.State<&CharacterPlacement::placementClosed>("placementClosed");
  t.State<&CharacterPlacement::sentToEndScreen>("sentToEndScreen");
  t.State<&CharacterPlacement::pointerOnGround>("pointerOnGround");
  t.State<&CharacterPlacement::hintLeft>("hintLeft");
  t.State<&CharacterPlacement::gridCells>("gridCells");
  // What the scene's controls call.
  t.Method<&CharacterPlacement::showGrid>("showGrid");
  t.Method<&CharacterPlacement::clear>("clear");
  t.Method<&CharacterPlacement::erasingMode>("erasingMode");
  t.Method<&CharacterPlacement::startBattle>("startBattle");
  t.Method<&CharacterPlacement::setSpeed>("setSpeed");
  t.Method<&CharacterPlacement::nextLevel>("nextLevel");
  t.Method<&CharacterPlacement::reloadScene>("reloadScene");
  t.Method<&CharacterPlacement::menu>("menu");
  // Unlike the other methods listed, selectTroop and switchPanelContent take an argument, a troop
  // index and a flag, which the caller has to supply.
  t.Method<&CharacterPlacement::selectTroop>("selectTroop");
  t.Method<&CharacterPlacement::switchPanelContent>("switchPanelContent");
  t.Method<&CharacterPlacement::showHideLeftPanel>("showHideLeftPanel");
}
