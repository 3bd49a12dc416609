// The left panel: the opening step, the troop buttons appearing one after
// another, troop selection, the stats and top-down tabs, and sliding the
// panel away; and CharacterSelector, the troop button's forwarder.

#include <charconv>
#include <string>

#include "common/CharConv.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "placement/battle/CharacterPlacement.h"
#include "placement/battle/PlacementProgress.h"
#include "placement/units/Unit.h"

namespace {

// What the stats panel shows of a troop template.
struct TroopStats {
  float damage = 0;
  float lives = 0;
  float range = 0;  // the agent's stopping distance: the reach
  float speed = 0;  // the agent's top speed
};

// Reads the template itself, so no troop has to stand in the scene. A missing component leaves its
// pair of fields at zero, and the panel then shows 0 for them.
TroopStats StatsOf(const lh::GameObject& unit) {
  TroopStats stats;
  if (const auto* fighter = unit.GetComponent<Unit>()) {
    stats.damage = fighter->damage;
    stats.lives = fighter->lives;
  }
  if (const auto* agent = unit.GetComponent<lh::NavMeshAgent>()) {
    stats.range = agent->stoppingDistance;
    stats.speed = agent->speed;
  }
  return stats;
}

}  // namespace

void CharacterPlacement::Start() {
  if (sentToEndScreen || !levelData_) return;
  // Kept before any tinting, because erasingMode() puts this colour back when erasing ends.
  if (const lh::Image* erase = eraseButton.Get()) eraseStartColor = erase->color;
  const int level = PlacementProgress(lh::PrefsSystem::Of(world()).prefs()).Level();
  // A level without a record gives a budget of 0 coins rather than stopping the setup.
  const EnemyArmyLevel* record = levelData_->LevelAt(level);
  setCoins(record ? record->playerCoins : 0);
  showSpeedInForce();

  StartRoutine(addCharacterButtons());
  // Set to the opposite of the tab wanted, since switchPanelContent() returns at once when the
  // requested tab is already the active one and would then leave the tabs uncoloured.
  characterStats = true;
  switchPanelContent(false);  // the top-down tab becomes the active one
  // switchPanelContent() only flips each panel's active state, so the result depends on how the
  // scene left them. Setting both here makes sure that exactly one is open, which later flips rely
  // on.
  if (lh::GameObject* stats = characterStatsPanel.Get()) stats->SetActive(false);
  if (lh::GameObject* map = topDownMapPanel.Get()) map->SetActive(true);
  setStats(0);
}

lh::Routine CharacterPlacement::addCharacterButtons() {
  const int n = static_cast<int>(troops.size());
  for (int i = 0; i < n; ++i) {
    Troop& troop = troops[static_cast<std::size_t>(i)];
    if (button && characterPanel) {
      lh::GameObject* copy = world().Instantiate(*button.root, &characterPanel->transform());
      // Only the first button starts highlighted, matching the stats of troop 0 that Start()
      // shows.
      if (lh::Outline* outline = copy->GetComponent<lh::Outline>()) {
        outline->effectColor = levelData_ ? levelData_->buttonHighlight : Color::White();
        outline->SetEnabled(i == 0);
      }
      if (lh::Image* icon = copy->GetComponent<lh::Image>()) icon->sprite = troop.buttonImage;
      // The name is the troop's index, and CharacterSelector::Select() parses it back to know
      // which troop was clicked. Renaming the copy would break selection.
      copy->SetName(std::to_string(i));
      if (lh::Text* price = copy->GetComponentInChildren<lh::Text>(true))
        price->SetText(std::to_string(troop.troopCosts));
      troop.button = copy;
    }
    // The total time is shared out among the troops: with a buttonEffectTime of 2 and 5 troops,
    // each button is followed by a wait of 0.4 seconds. With no troops the loop never runs, so
    // there is no division by zero.
    co_await lh::WaitSeconds((levelData_ ? levelData_->buttonEffectTime : 0) / static_cast<float>(n));
  }
  // The battle may have started during the waits, hence the check of placementClosed only now,
  // before a demo character is made.
  if (!mobile && !placementClosed) changeDemo();
}

void CharacterPlacement::selectTroop(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= troops.size()) return;
  // Clears every outline first, so at most one button stays lit without tracking the previous
  // choice. Buttons that addCharacterButtons() has not made yet are skipped.
  for (const Troop& troop : troops)
    if (lh::GameObject* b = troop.button.Get())
      if (lh::Outline* outline = b->GetComponent<lh::Outline>()) outline->SetEnabled(false);
  if (lh::GameObject* b = troops[static_cast<std::size_t>(index)].button.Get())
    if (lh::Outline* outline = b->GetComponent<lh::Outline>()) outline->SetEnabled(true);
  // Must come before changeDemo(): newTile() reads this flag and would strip the first child from
  // the new demo's tile.
  erasing = false;
  selected = index;
  if (!mobile && !placementClosed) changeDemo();
  if (lh::Image* erase = eraseButton.Get()) erase->color = Color::White();
  setStats(index);
}

void CharacterPlacement::setStats(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= troops.size()) return;
  const lh::GameObject* unit = troops[static_cast<std::size_t>(index)].deployableTroops.root;
  // A troop without a template leaves the texts of the previously shown troop in place.
  if (!unit) return;
  const TroopStats stats = StatsOf(*unit);
  if (lh::Text* t = statsName.Get()) t->SetText(unit->Name());
  if (lh::Text* t = statsDamage.Get()) t->SetText(StatText(stats.damage));
  if (lh::Text* t = statsHealth.Get()) t->SetText(StatText(stats.lives));
  if (lh::Text* t = statsRange.Get()) t->SetText(StatText(stats.range));
  if (lh::Text* t = statsSpeed.Get()) t->SetText(StatText(stats.speed));
}

std::string CharacterPlacement::StatText(float value) {
  // The shortest text that reads back as the same float: 10, 2.5, 0.1.
  char text[32];
  const auto [end, error] = lh::ToChars(text, text + sizeof text, value);
  // The characters written are not terminated, so the string is built from the range up to end. A
  // failed conversion gives an empty text.
  return error == std::errc() ? std::string(text, end) : std::string();
}

void CharacterPlacement::switchPanelContent(bool statsButtonActive) {
  if (statsButtonActive == characterStats) return;  // that tab is already the active one
  // The two tabs mirror each other: the active one is white with a tinted label, the other tinted
  // with a white label.
  const Color tint = levelData_ ? levelData_->selectedPanelColor : Color::White();
  auto colourTab = [tint](lh::Image* tab, bool active) {
    if (!tab) return;
    tab->color = active ? Color::White() : tint;
    if (lh::Text* label = tab->gameObject().GetComponentInChildren<lh::Text>(true))
      label->color = active ? tint : Color::White();
  };
  colourTab(statsButton.Get(), statsButtonActive);
  colourTab(topDownButton.Get(), !statsButtonActive);
  // The early return guarantees that the request differs from the current state, so flipping the
  // flag and both panels is the same as setting them.
  characterStats = !characterStats;
  if (lh::GameObject* stats = characterStatsPanel.Get()) stats->SetActive(!stats->ActiveSelf());
  if (lh::GameObject* map = topDownMapPanel.Get()) map->SetActive(!map->ActiveSelf());
}

void CharacterPlacement::showHideLeftPanel() {
  // The animator's own bool is the only record of whether the panel is hidden, so without an
  // animator there is nothing to toggle.
  if (const lh::Animator* panel = leftPanelAnimator.Get()) setLeftPanelHidden(!panel->GetBool("hide panel"));
}

void CharacterPlacement::setLeftPanelHidden(bool hidden) {
  // Only the panel goes: the troop chosen on it, the demo character under the
  // pointer and the grid view stay, so a hidden panel leaves more of the field
  // to place on.
  if (lh::Animator* panel = leftPanelAnimator.Get()) panel->SetBool("hide panel", hidden);
  if (lh::Text* arrow = hideButtonText.Get()) arrow->SetText(hidden ? kShowPanelArrow : kHidePanelArrow);
}

// --- CharacterSelector --------------------------------------------------------------

void CharacterSelector::Start() { characterPlacer = world().FindObjectOfType<CharacterPlacement>(); }

void CharacterSelector::Select() {
  CharacterPlacement* placer = characterPlacer.Get();
  if (!placer) return;
  const std::string& name = gameObject().Name();
  int index = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  // The whole name must be a number: "3" selects troop 3, while "3a" or an empty name is ignored.
  // A parsed but impossible index such as -1 is turned away by selectTroop().
  if (error != std::errc() || end != name.data() + name.size()) return;
  placer->selectTroop(index);
}

void CharacterSelector::Describe(lh::TypeBuilder<CharacterSelector>& t) {
  t.Name("CharacterSelector");
  t.State<&CharacterSelector::characterPlacer>("characterPlacer");
  t.Method<&CharacterSelector::Select>("Select");
}
