// Placing and erasing troops: the pointer input, the demo character and the
// erase tile, the coin budget, and the dormant and enabled states.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "placement/battle/CharacterPlacement.h"
#include "placement/battle/UnitDormancy.h"
#include "placement/units/Unit.h"

namespace {

// Colours the renderers of the whole hierarchy, inactive ones included, and switches them to the
// fading shader so that the colour's alpha takes effect.
void SetRendererColours(lh::GameObject& root, Color colour) {
  std::vector<lh::MeshRenderer*> renderers;
  root.GetComponentsInChildren<lh::MeshRenderer>(renderers, true);
  for (lh::MeshRenderer* r : renderers) {
    r->material().shader = lh::Material::kUnlitAlphaWithFade;
    r->material().color = colour;
  }
}

}  // namespace

// --- every frame, desktop ------------------------------------------------------------

void CharacterPlacement::pointerInput() {
  // Closed once the battle has started: troops placed now would stay dormant
  // and, counted as "Knight", keep the battle from ever being lost.
  if (placementClosed || sentToEndScreen || !levelData_) return;
  lh::Input* input = lh::Input::Find(world());
  if (!input) return;

  // Holding the key erases, releasing it ends erasing. If erasing was already turned on by other
  // means, the press is ignored and erasingUsingKey stays false, so the release does not switch it
  // off either.
  if (input->GetKeyDown(kEraseKey) && !erasing) {
    erasingUsingKey = !erasingUsingKey;
    erasingMode();
  } else if (input->GetKeyUp(kEraseKey) && erasingUsingKey) {
    erasingUsingKey = false;
    erasingMode();
  }

  // Fetched after the key handling, because erasingMode() replaces the demo with the erase tile or
  // the other way round.
  lh::GameObject* demo = currentDemoCharacter.Get();
  if (!demo) return;
  // Also refreshes pointerOnGround and shows or hides the demo, so it has to run before the erase
  // branch below reads that flag.
  const Vec3 position = getPosition();
  demo->transform().SetPosition(position);

  if (erasing) {
    // No battleground under the pointer is no place: the zero vector it
    // stands for must not erase a troop standing near the world origin.
    if ((input->GetMouseButton(0) || erasingUsingKey) && pointerOnGround) eraseUnit(position, false, false);
  } else {
    if (input->GetMouseButtonDown(1)) {
      // Turns only the demo now. Troops already placed keep their angle, and the next one placed
      // picks up the new value through updateRotation().
      rotation += levelData_->rotationStep;
      updateRotation(*demo);
    }
    // The player's side is x > 0. The zero vector that getPosition() returns off the ground fails
    // this test too, so it never places a troop. The button counts while held: dragging places a
    // row of troops, spaced by the range check in canPlace().
    if (position.x > 0 && input->GetMouseButton(0)) placeUnit(position, false);
    colourIndicator(position);
  }

  // A copy of a unit may still come up with its start pose: keep the demo still.
  if (demo->ActiveInHierarchy()) {
    if (lh::Animator* animator = demo->GetComponent<lh::Animator>(); animator && animator->GetBool("Start")) {
      std::vector<lh::Animator*> animators;
      demo->GetComponentsInChildren<lh::Animator>(animators, true);
      for (lh::Animator* a : animators) a->SetBool("Start", false);
    }
  }
}

void CharacterPlacement::colourIndicator(Vec3 position) {
  lh::GameObject* demo = currentDemoCharacter.Get();
  const Troop* troop = selectedTroop();
  if (!demo || !troop) return;
  // Follows the rules of canPlace(), so that the tile's colour tells in advance whether a click
  // will work. A change to the placing rules has to be made in both.
  const bool valid = position.x >= 0 && !unitsInRange(position) && coins >= troop->troopCosts &&
                     cameraDistance(position) <= static_cast<float>(levelData_->placeRange) && withinGrid(position);
  if (lh::Transform* tile = demo->transform().Find(kIndicatorCopyName))
    SetRendererColours(tile->gameObject(), valid ? levelData_->tileColor : levelData_->invalidPosition);
}

Vec3 CharacterPlacement::getPosition() {
  pointerOnGround = false;
  lh::GameObject* demo = currentDemoCharacter.Get();
  lh::Input* input = lh::Input::Find(world());
  lh::Camera* camera = lh::Camera::Main(world());
  lh::RaycastHit hit;
  // The object hit must itself carry the battleground tag, so a ray that ends on anything else,
  // such as a unit, counts as no ground. Over the UI no ray is cast at all.
  if (input && camera && !pointerOverUi() &&
      lh::PhysicsWorld::Of(world()).Raycast(camera->ScreenPointToRay(input->mousePosition()), hit) &&
      hit.gameObject() && hit.gameObject()->CompareTag(kBattleGroundTag)) {
    pointerOnGround = true;
    if (demo && !demo->ActiveSelf()) demo->SetActive(true);
    // An empty snappingKey means that there is no such key; in grid mode positions snap without
    // it.
    const bool snapping = levelData_ && !levelData_->snappingKey.empty() && input->GetKey(levelData_->snappingKey);
    return snapping || gridMode() ? PlacementGrid::Snap(hit.point) : hit.point;
  }
  // Hides the demo while there is no ground under the pointer. It stays referenced, and the branch
  // above shows it again.
  if (demo && demo->ActiveSelf()) demo->SetActive(false);
  return Vec3();
}

bool CharacterPlacement::pointerOverUi() const {
  const lh::UiSystem* ui = lh::UiSystem::Find(world());
  return ui && ui->IsPointerOverUI();
}

float CharacterPlacement::cameraDistance(Vec3 position) const {
  const lh::Camera* camera = lh::Camera::Main(world());
  // Without a main camera the infinite distance fails each comparison with placeRange, so nothing
  // can be placed with the pointer.
  if (!camera) return std::numeric_limits<float>::infinity();
  return (position - camera->transform().Position()).Length();
}

// --- placing -------------------------------------------------------------------------

const Troop* CharacterPlacement::selectedTroop() const {
  if (selected < 0 || static_cast<std::size_t>(selected) >= troops.size()) return nullptr;
  const Troop& troop = troops[static_cast<std::size_t>(selected)];
  // A troop without a template counts as no selection, which lets callers use
  // deployableTroops.root without a check of their own.
  return troop.deployableTroops ? &troop : nullptr;
}

bool CharacterPlacement::canPlace(Vec3 position, bool placingGridCell) const {
  const Troop* troop = selectedTroop();
  if (!troop || !levelData_) return false;
  if (unitsInRange(position)) return false;
  if (coins < troop->troopCosts || !withinGrid(position)) return false;
  // The tests below concern the pointer and the camera's distance, which do not limit placing
  // through a grid cell. Range, coins and grid bounds apply to both ways.
  if (placingGridCell) return true;
  if (pointerOverUi()) return false;
  return cameraDistance(position) <= static_cast<float>(levelData_->placeRange);
}

void CharacterPlacement::placeUnit(Vec3 position, bool placingGridCell) {
  if (!canPlace(position, placingGridCell)) return;
  // Cannot be null here, since canPlace() has just refused the case without a selected troop.
  const Troop& troop = *selectedTroop();
  lh::GameObject* unit = world().Instantiate(*troop.deployableTroops.root, position, Quat::Identity());
  // Made dormant straight after creation, so that the troop waits for the battle instead of acting
  // during placement.
  disableUnit(*unit);
  updateRotation(*unit);
  placedUnits.emplace_back(unit);
  // canPlace() has checked that the price is covered, so the budget does not fall below zero: 100
  // coins less a price of 30 leaves 70.
  setCoins(coins - troop.troopCosts);
  if (gridMode()) setGridIcon(positionToGridIndex(position), &troop.buttonImage);
}

void CharacterPlacement::collectUnits(std::vector<lh::GameObject*>& out) const {
  // Every unit of the scene, enabled or dormant, in the scene's order.
  out.clear();
  // Fills a member list that is reused between calls, because unitsInRange() runs this search for
  // each position it tests. Its contents last only until the next call.
  world().FindObjectsOfType<Unit>(unitComponents);
  for (const Unit* u : unitComponents) out.push_back(&u->gameObject());
}

lh::GameObject* CharacterPlacement::unitsInRange(Vec3 position) const {
  const float range = levelData_ ? levelData_->checkRange : 0;
  // The demo is a copy of a unit and stands exactly at the tested position, so without the skip
  // below it would block every placement.
  const lh::GameObject* demo = currentDemoCharacter.Get();
  collectUnits(unitScratch);
  for (lh::GameObject* unit : unitScratch) {
    // A unit destroyed this frame is already gone for the player.
    if (unit == demo || unit->DestroyQueued()) continue;
    // Returns the first match in scene order, not the nearest, and enemies count as well. The
    // comparison is strict: with a checkRange of 2, a unit exactly 2 away does not block. Without
    // level data the range is 0 and nothing matches.
    if ((unit->transform().Position() - position).Length() < range) return unit;
  }
  return nullptr;
}

// --- erasing -------------------------------------------------------------------------

void CharacterPlacement::eraseUnit(Vec3 position, bool clearing, bool erasingGridCell) {
  lh::GameObject* unit = unitsInRange(position);
  // Enemies cannot be erased or refunded. A name no longer than the clone suffix has no template
  // name left for unitIndex() to compare.
  if (!unit || unit->Name().size() <= kCloneSuffixLength || unit->CompareTag(kEnemyTag)) return;
  if (!clearing && !erasingGridCell && pointerOverUi()) return;
  // When clearing, the list is left alone, as clear() empties it in one go after its loop.
  if (!clearing) std::erase_if(placedUnits, [unit](const lh::Ref<lh::GameObject>& u) { return u.Get() == unit; });
  // The icon of the unit's own cell: with a checkRange wider than a cell, the
  // unit found from this point may stand on a neighbouring one.
  const Vec3 standing = unit->transform().Position();
  // Price and cell are worked out from the unit's name and position, so both are read before it is
  // destroyed.
  const int index = unitIndex(*unit);
  world().Destroy(unit);
  if (index >= 0 && static_cast<std::size_t>(index) < troops.size())
    setCoins(coins + troops[static_cast<std::size_t>(index)].troopCosts);
  if (gridMode()) setGridIcon(positionToGridIndex(PlacementGrid::Snap(standing)), nullptr);
}

int CharacterPlacement::unitIndex(const lh::GameObject& unit) const {
  const std::string& name = unit.Name();
  // Cuts the suffix that instantiating adds and compares the rest with the template names. If two
  // troops share a template name, the first one wins, so names must be distinct for the refund to
  // match the price paid.
  const std::string base = name.size() > kCloneSuffixLength ? name.substr(0, name.size() - kCloneSuffixLength) : "";
  for (std::size_t i = 0; i < troops.size(); ++i)
    if (troops[i].deployableTroops && troops[i].deployableTroops.root->Name() == base) return static_cast<int>(i);
  return 0;
}

void CharacterPlacement::clear() {
  const std::vector<lh::Ref<lh::GameObject>> units = placedUnits;
  // Going through eraseUnit() refunds each troop and hides its grid icon. Units already erased in
  // this loop are only queued for destruction, and unitsInRange() skips them, so none is refunded
  // twice.
  for (const lh::Ref<lh::GameObject>& unit : units)
    if (lh::GameObject* u = unit.Get()) eraseUnit(u->transform().Position(), true, false);
  placedUnits.clear();
  if (lh::Animator* camera = cameraAnimator.Get()) camera->SetTrigger("shake");
}

void CharacterPlacement::erasingMode() {
  if (!levelData_) return;
  // Flipped before the demo is rebuilt, because newTile() reads the flag to decide whether the
  // tile keeps its first child.
  erasing = !erasing;
  if (!erasing) {
    changeDemo();
    if (lh::Image* erase = eraseButton.Get()) erase->color = eraseStartColor;
  } else {
    destroyDemo();
    // The erase tile takes the demo's place in currentDemoCharacter, so pointerInput() moves,
    // shows and hides it like a demo character.
    currentDemoCharacter = newTile(levelData_->removeColor);
    if (lh::Image* erase = eraseButton.Get()) erase->color = levelData_->eraseButtonColor;
  }
}

// --- the demo character and the tiles --------------------------------------------------

void CharacterPlacement::destroyDemo() {
  if (lh::GameObject* demo = currentDemoCharacter.Get()) world().Destroy(demo);
  // Cleared at once, so that nothing in the rest of the frame moves or shows the object queued for
  // destruction.
  currentDemoCharacter = nullptr;
}

void CharacterPlacement::changeDemo() {
  destroyDemo();
  const Troop* troop = selectedTroop();
  // Leaves no demo at all, and pointerInput() then stops before placing anything.
  if (!troop || !levelData_) return;
  lh::GameObject* demo = world().Instantiate(*troop->deployableTroops.root);
  demo->SetName(kDemoName);
  demo->SetTag(kUntaggedTag);  // the battle watch must not count it
  disableUnit(*demo);
  std::vector<lh::MeshRenderer*> renderers;
  demo->GetComponentsInChildren<lh::MeshRenderer>(renderers, true);
  // Fades the troop before the tile is attached below; otherwise the tile would be faded along
  // with it.
  for (lh::MeshRenderer* r : renderers) {
    lh::Material& m = r->material();
    m.shader = lh::Material::kUnlitAlphaWithFade;
    const Color c = m.color;
    // The alpha follows the brightness, so dark parts come out more transparent. A colour of (1,
    // 0.5, 0) has a mean of 0.5, and with a demoCharacterAlpha of 0.6 its alpha becomes 0.3.
    m.color = Color(c.r, c.g, c.b, (c.r + c.g + c.b) / 3 * levelData_->demoCharacterAlpha);
  }
  currentDemoCharacter = demo;
  // Parented without keeping the world position, so the tile sits at its local offset from the
  // demo and moves with it.
  if (lh::GameObject* tile = newTile(levelData_->tileColor)) tile->transform().SetParent(&demo->transform(), false);
  updateRotation(*demo);
}

lh::GameObject* CharacterPlacement::newTile(Color color) {
  if (!indicator) return nullptr;
  lh::GameObject* tile = world().Instantiate(*indicator.root);
  tile->transform().SetLocalScale(Vec3(2, 0.1f, 2));
  SetRendererColours(*tile, color);
  // The tile under the pointer must not catch the pointer's ray.
  std::vector<lh::Collider*> colliders;
  tile->GetComponentsInChildren<lh::Collider>(colliders, true);
  // Removed immediately rather than queued, since pointerInput() casts its ray in the same frame
  // in which erasingMode() makes a tile.
  for (lh::Collider* c : colliders) world().DestroyImmediate(c);
  // The erase tile has no such part; gone at once so that it is never drawn.
  if (erasing && tile->transform().ChildCount() > 0)
    world().DestroyImmediate(&tile->transform().GetChild(0)->gameObject());
  return tile;
}

void CharacterPlacement::updateRotation(lh::GameObject& unit) const {
  const Vec3 angles = unit.transform().LocalEulerAngles();
  // Sets the angle about the vertical axis outright instead of adding to it, so repeated calls do
  // no harm. The tilt of the template on the other two axes is kept.
  unit.transform().SetLocalEulerAngles(Vec3(angles.x, static_cast<float>(rotation), angles.z));
}

void CharacterPlacement::setCoins(int value) {
  // Every change of the budget in placing and erasing passes through here, which keeps the number
  // and its text in step.
  coins = value;
  if (lh::Text* text = coinsText.Get()) text->SetText(std::to_string(coins));
}

void CharacterPlacement::setGridIcon(int index, const std::string* image) {
  lh::GameObject* cell = GridCellAt(index);
  // The icon is expected as the cell's first child. An index without a cell, or a cell without
  // children, is silently ignored.
  if (!cell || cell->transform().ChildCount() == 0) return;
  lh::GameObject& icon = cell->transform().GetChild(0)->gameObject();
  // A null image means that the cell is empty: the icon is hidden and its old sprite stays until
  // the next placement replaces it.
  icon.SetActive(image != nullptr);
  if (image)
    if (lh::Image* picture = icon.GetComponent<lh::Image>()) picture->sprite = *image;
}

// --- dormant and enabled ----------------------------------------------------------------

void CharacterPlacement::disableUnit(lh::GameObject& unit) const {
  UnitDormancy::Disable(unit);
  // The spread flag comes from the scene's shared asset, also for a unit
  // whose template names none.
  if (auto* fighter = unit.GetComponent<Unit>(); fighter && levelData_) fighter->spread = levelData_->spreadUnits;
}

// Unlike disableUnit(), this takes nothing from the level data, as spread was already written when
// the unit was made dormant.
void CharacterPlacement::enableUnit(lh::GameObject& unit) const { UnitDormancy::Enable(unit); }
