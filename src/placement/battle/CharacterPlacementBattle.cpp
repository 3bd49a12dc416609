// The battle: its start, the battle watch with the balance bar, the game
// speed, and the scene changes after it.

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/AudioSystem.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "placement/battle/CharacterPlacement.h"
#include "placement/battle/EnemyArmy.h"
#include "placement/battle/PlacementProgress.h"

namespace {

// The speed dropdown's options: paused, half, normal, one and a half, double.
constexpr float kSpeeds[] = {0, 0.5f, 1, 1.5f, 2};

}  // namespace

// Wakes the troops from placedUnits, skipping references whose object is gone, then the army.
// Setting battleStarted moves battleWatch from the idle bar to the win and loss test, while
// placementClosed outlasts it: endGame clears the first but not the second.
void CharacterPlacement::startBattle() {
  for (const lh::Ref<lh::GameObject>& unit : placedUnits)
    if (lh::GameObject* u = unit.Get()) enableUnit(*u);
  if (EnemyArmy* army = world().FindObjectOfType<EnemyArmy>()) army->startEnemies();
  StartRoutine(battleUI());
  battleStarted = true;
  if (lh::GameObject* b = border.Get()) world().Destroy(b);
  border = nullptr;
  // No more placing: the demo character or erase tile goes with the input.
  placementClosed = true;
  erasing = false;
  erasingUsingKey = false;
  destroyDemo();
}

lh::Routine CharacterPlacement::battleUI() {
  if (lh::Animator* panel = leftPanelAnimator.Get(); panel && !panel->GetBool("hide panel"))
    panel->SetBool("hide panel", true);
  if (lh::Animator* view = grid.Get()) view->SetBool("show", false);
  // The first stage only sets the animators going; the left panel is deactivated after the delay
  // so that it can slide out first. References are read again afterwards because their objects may
  // have gone meanwhile.
  co_await lh::WaitSeconds(kBattleUiDelay);
  if (lh::Animator* panel = leftPanelAnimator.Get()) panel->gameObject().SetActive(false);
  if (lh::Animator* bar = buttonsAnimator.Get()) bar->SetBool("hide", true);
  if (lh::Animator* battle = gamePanel.Get()) battle->SetBool("show", true);
}

float CharacterPlacement::BattleStatus() const {
  const float knights = static_cast<float>(world().FindGameObjectsWithTag(kKnightTag).size());
  const float enemies = static_cast<float>(world().FindGameObjectsWithTag(kEnemyTag).size());
  // Three knights and one enemy give 0.75. With both sides empty this is 0 / 0, which callers must
  // test for with isnan.
  return knights / (knights + enemies);
}

void CharacterPlacement::battleWatch() {
  const std::size_t knights = world().FindGameObjectsWithTag(kKnightTag).size();
  const std::size_t enemies = world().FindGameObjectsWithTag(kEnemyTag).size();
  lh::Image* bar = battleIndicator.Get();
  const float dt = time().deltaTime;
  if (battleStarted) {
    if (knights == 0) {
      if (lh::Animator* end = endPanel.Get()) end->SetTrigger("defeat");
      endGame();
    } else if (enemies == 0 && !armyStillComing()) {
      if (lh::Animator* end = endPanel.Get()) end->SetTrigger("victory");
      PlacementProgress(lh::PrefsSystem::Of(world()).prefs()).RecordVictory();
      endGame();
    }
    // The bar follows in the same frame, whether or not the battle just ended.
    const float share = BattleStatus();
    if (!bar || std::isnan(share)) return;
    float fill = bar->FillAmount();
    if (fill < share) {
      fill += kBattleBarSpeed * dt;
      if (fill >= share) fill = share;
    } else if (fill > share) {
      fill -= kBattleBarSpeed * dt;
      if (fill <= share) fill = share;
    }
    bar->SetFillAmount(fill);
    return;
  }
  if (!bar) return;
  if (knights == 0)
    bar->SetFillAmount(bar->FillAmount() - kIdleBarSpeed * dt);
  else if (enemies == 0)
    bar->SetFillAmount(bar->FillAmount() + kIdleBarSpeed * dt);
}

// A battle started while the army is still marching in is not won by the
// enemies that have not come yet: victory waits for the last of them.
bool CharacterPlacement::armyStillComing() const {
  const EnemyArmy* army = world().FindObjectOfType<EnemyArmy>();
  return army && army->Spawning();
}

void CharacterPlacement::endGame() {
  battleStarted = false;
  if (lh::Animator* battle = gamePanel.Get()) battle->SetBool("show", false);
}

void CharacterPlacement::setSpeed() {
  const lh::Dropdown* dropdown = speedSetting.Get();
  if (!dropdown) return;
  const int option = dropdown->Value();
  if (option >= 0 && option < static_cast<int>(std::size(kSpeeds))) world().SetTimeScale(kSpeeds[option]);
  if (lh::AudioSystem* audio = lh::AudioSystem::Find(world()))
    audio->SetMuted(world().time().timeScale == 0);  // the player's volume stays as set
}

void CharacterPlacement::showSpeedInForce() {
  lh::Dropdown* dropdown = speedSetting.Get();
  if (!dropdown) return;
  // Shown without its handler: the speed is already in force.
  const float scale = world().time().timeScale;
  for (int i = 0; i < static_cast<int>(std::size(kSpeeds)); ++i)
    if (kSpeeds[i] == scale) dropdown->SetValueWithoutNotify(i);
}

void CharacterPlacement::nextLevel() { StartRoutine(openLevel()); }

lh::Routine CharacterPlacement::openLevel() {
  if (lh::Animator* fade = transition.Get()) fade->SetTrigger("fade");
  co_await lh::WaitRealSeconds(kLevelFadeTime);
  // The victory has already moved "level" on.
  const int level = PlacementProgress(lh::PrefsSystem::Of(world()).prefs()).Level();
  const EnemyArmyLevel* record = levelData_ ? levelData_->LevelAt(level) : nullptr;
  lh::AssetDatabase::Of(world()).LoadScene(world(), record ? record->scene : std::string(kEndScreenScene));
}

void CharacterPlacement::reloadScene() { lh::AssetDatabase::Of(world()).ReloadActiveScene(world()); }

void CharacterPlacement::menu() { lh::AssetDatabase::Of(world()).LoadScene(world(), 0); }
