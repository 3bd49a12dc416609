/*
 * Builds the level-selection pages from the level data and the stored progress, and moves between
 * the start panel, its sub-panels and the next scene. Start loads the data and calls addLevels,
 * which makes pages and buttons in one pass; the buttons find their level again through their
 * object's name. Anything that must wait for an animation runs as a routine, and `leaving` stops a
 * second scene load once one has begun. Two subscriptions to the settings menu feed back into this
 * class: one rebuilds the pages, the other restores the start panel, and OnDestroy ends both.
 */
#include "menus/Menu.h"

#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PrefsSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "placement/battle/LevelData.h"
#include "menus/BackKey.h"
#include "menus/Settings.h"
#include "placement/battle/PlacementProgress.h"

namespace {

// Seconds the start panel takes to leave before a panel opens over it, and
// the fade takes before a scene load: real ones, so that neither waits
// forever on a stopped clock.
constexpr double kPanelLeaveSeconds = 0.7;
constexpr double kFadeSeconds = 0.5;

// The whole text as a decimal int, or `fallback` when it is not one.
int ParseInt(const std::string& text, int fallback) {
  // The end check demands that the whole text was used: "12" gives 12, while "12a", an empty text
  // or a number too large for int gives the fallback.
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

void Menu::Describe(lh::TypeBuilder<Menu>& t) {
  t.Name("Menu");
  t.Field<&Menu::startPanel>("startPanel");
  t.Field<&Menu::activeButtonColor>("activeButtonColor");
  t.Field<&Menu::disabledButtonColor>("disabledButtonColor");
  t.Field<&Menu::levelPanelParent>("levelPanelParent");
  t.Field<&Menu::levelPanel>("levelPanel");
  t.Field<&Menu::levelButton>("levelButton");
  t.Field<&Menu::title>("title");
  t.Field<&Menu::maxLevelsPerPage>("maxLevelsPerPage");
  t.Field<&Menu::leftButton>("leftButton");
  t.Field<&Menu::rightButton>("rightButton");
  t.Field<&Menu::howToPlay>("howToPlay");
  t.Field<&Menu::credits>("credits");
  t.Field<&Menu::transition>("transition");
  t.Field<&Menu::optionsPanel>("optionsPanel");
  // Registered through a function, so the entry holds the resource's name and not the pointer.
  t.Computed<&Menu::levelDataName>("levelData");
  t.State<&Menu::currentLevelPanel>("currentLevelPanel");
  t.State<&Menu::lastScene>("lastScene");
  t.State<&Menu::levelPanels>("levelPanels");
  t.State<&Menu::page>("page");
  t.State<&Menu::leaving>("leaving");
  t.Method<&Menu::openCampaign>("openCampaign");
  t.Method<&Menu::back>("back");
  t.Method<&Menu::changePage>("changePage");
  t.Method<&Menu::openLevel>("openLevel");
  t.Method<&Menu::openScene>("openScene");
  t.Method<&Menu::options>("options");
  t.Method<&Menu::closeOptions>("closeOptions");
  t.Method<&Menu::howToPlayOpen>("howToPlayOpen");
  t.Method<&Menu::closeHowToPlay>("closeHowToPlay");
  t.Method<&Menu::creditsOpen>("creditsOpen");
  t.Method<&Menu::closeCredits>("closeCredits");
  t.Method<&Menu::quit>("quit");
}

void Menu::Start() {
  // A failed load is logged and leaves levelData null; the rest of the menu still starts, with no
  // pages.
  try {
    levelData = LevelData::Load(world());
  } catch (const std::exception& e) {
    lh::Log::Error(std::string("Menu: the level data cannot be read: ") + e.what());
  }
  if (!levelData) lh::Log::Error("Menu: no \"Level data\"; the level-selection screen stays empty");
  if (lh::GameObject* c = credits.Get()) c->SetActive(false);
  if (lh::GameObject* h = howToPlay.Get()) h->SetActive(false);
  if (lh::GameObject* o = optionsPanel.Get()) o->SetActive(false);
  addLevels();
  // A reset of the store (whether the settings menu started before this
  // menu or after it) builds the pages again from what is left.
  resetSource = world().FindObjectOfType<Settings>();
  if (Settings* s = resetSource.Get())
    settingsResetToken = s->OnStoredSettingsReset.Subscribe([this] { rebuildLevels(); });
}

void Menu::rebuildLevels() {
  const lh::GameObject* screen = selectionScreen();
  // Read before the rebuild because addLevels ends by switching the screen off; the last line puts
  // a visible screen back.
  const bool screenShown = screen && screen->ActiveSelf();
  for (const lh::Ref<lh::GameObject>& panel : levelPanels)
    if (lh::GameObject* p = panel.Get()) world().DestroyImmediate(p);
  levelPanels.clear();
  // With no current page the first level has to open a new one, even if its scene equals the one
  // handled last before the rebuild.
  currentLevelPanel = nullptr;
  lastScene.clear();
  page = 0;
  // addLevels sets the title only when it reaches the page to show, so without levels the old
  // title would remain.
  if (lh::Text* t = title.Get()) t->SetText(std::string());
  addLevels();
  if (lh::GameObject* s = selectionScreen(); s && screenShown) s->SetActive(true);
}

std::optional<std::string> Menu::levelDataName() const {
  if (!levelData) return std::nullopt;
  return std::string(LevelData::kResourceName);
}

lh::GameObject* Menu::selectionScreen() const {
  // The screen is found as the parent of the pages' holder. It is null when either is missing, and
  // the callers check for that.
  const lh::GameObject* parent = levelPanelParent.Get();
  const lh::Transform* screen = parent ? parent->transform().Parent() : nullptr;
  return screen ? &screen->gameObject() : nullptr;
}

void Menu::setStartPanel(bool enabled) {
  if (lh::Animator* a = startPanel.Get()) a->SetBool("enabled", enabled);
}

bool Menu::pageValid(int index) const { return index >= 0 && index < static_cast<int>(levelPanels.size()); }

void Menu::addLevels() {
  const int count = levelData ? levelData->LevelCount() : 0;
  const PlacementProgress progress(lh::PrefsSystem::Of(world()).prefs());
  // A stored "level" below 0 (a damaged file) reads as 0: the first page.
  const int stored = progress.Level();
  for (int i = 0; i < count; ++i) {
    const std::string& scene = levelData->levels[static_cast<std::size_t>(i)].scene;
    lh::GameObject* current = currentLevelPanel.Get();
    // A new page starts when there is none, when the current one is full or when the scene
    // changes. With 5 per page, seven levels of one scene followed by two of another give pages of
    // 5, 2 and 2 buttons.
    if (!current || current->transform().ChildCount() == maxLevelsPerPage || scene != lastScene) addLevelPanel();
    lastScene = scene;
    current = currentLevelPanel.Get();
    // Without a page or a button template there is nothing to fill, but the loop goes on so that
    // pages alone can still be made.
    if (!current || !levelButton) continue;

    lh::GameObject* button = world().Instantiate(*levelButton.root, &current->transform());
    // The label counts from 1 while the object's name set below counts from 0. getSceneName reads
    // the label back, so the two must keep this difference of one.
    if (lh::Text* label = button->GetComponentInChildren<lh::Text>(true)) label->SetText(std::to_string(i + 1));
    const bool open = progress.IsUnlocked(i);
    lh::Shadow* shadow = button->GetComponent<lh::Shadow>();
    lh::Image* image = button->GetComponent<lh::Image>();
    lh::Button* click = button->GetComponent<lh::Button>();
    if (open) {
      if (shadow) shadow->SetEffectDistance(Vec2(3, -3));
      if (image) image->color = activeButtonColor;
      if (lh::Transform* lock = button->transform().Find("Lock")) lock->gameObject().SetActive(false);
    } else {
      if (shadow) shadow->SetEffectDistance(Vec2(1, -1));
      if (image) image->color = disabledButtonColor;
      if (click) click->SetInteractable(false);
    }
    // The click handler reads the level index from this name when pressed, so renaming the button
    // changes the level it opens.
    button->SetName(std::to_string(i));
    if (click) {
      // The handler holds references and looks both objects up at the click, doing nothing if
      // either is gone.
      const lh::Ref<lh::GameObject> self(button);
      const lh::Ref<Menu> menu(this);
      click->onClick.Subscribe([self, menu] {
        Menu* m = menu.Get();
        const lh::GameObject* b = self.Get();
        if (!m || !b) return;
        const int index = ParseInt(b->Name(), -1);
        if (index >= 0) m->StartRoutine(m->level(index));
      });
    }

    // Chooses the one page to show first: that of the stored level, or the first page when the
    // stored level lies past the end. With 10 levels and 5 per page in one scene, stored 7 shows
    // the second page and stored 10 the first.
    if ((i == 0 && stored >= count) || i == stored) {
      current->SetActive(true);
      // The page being filled is the last in the list, so its index is the size minus one.
      page = static_cast<int>(levelPanels.size()) - 1;
      if (lh::Text* t = title.Get()) t->SetText(getSceneName(page));
    }
  }
  if (lh::GameObject* screen = selectionScreen()) screen->SetActive(false);
  // Done after the loop, since the right arrow depends on the final number of pages.
  checkLeftRightButtons();
}

void Menu::addLevelPanel() {
  lh::GameObject* parent = levelPanelParent.Get();
  if (!parent || !levelPanel) {
    // Clearing the current page makes addLevels skip the button, where a stale reference would put
    // it on the wrong page.
    currentLevelPanel = nullptr;
    return;
  }
  lh::GameObject* panel = world().Instantiate(*levelPanel.root, &parent->transform());
  levelPanels.emplace_back(panel);
  panel->SetActive(false);
  currentLevelPanel = panel;
}

void Menu::checkLeftRightButtons() {
  const int pages = static_cast<int>(levelPanels.size());
  // With three pages, page 0 shows only the right arrow, page 1 both and page 2 only the left.
  // With no pages, page is 0 and both are hidden.
  if (lh::GameObject* l = leftButton.Get()) l->SetActive(page != 0);
  if (lh::GameObject* r = rightButton.Get()) r->SetActive(pages > 0 && page + 1 != pages);
}

std::string Menu::getSceneName(int pageIndex) const {
  if (!levelData || !pageValid(pageIndex)) return {};
  const lh::GameObject* panel = levelPanels[static_cast<std::size_t>(pageIndex)].Get();
  if (!panel || panel->transform().ChildCount() == 0) return {};
  const lh::GameObject& first = panel->transform().GetChild(0)->gameObject();
  const lh::Text* label = first.GetComponentInChildren<lh::Text>(true);
  // Goes from the page's first button back to its level: label "6" gives index 5, whose record
  // names the scene. A page without buttons, label or record gets an empty title.
  const EnemyArmyLevel* record = label ? levelData->LevelAt(ParseInt(label->text, 0) - 1) : nullptr;
  return record ? record->scene : std::string();
}

void Menu::openCampaign() {
  setStartPanel(false);
  if (lh::GameObject* screen = selectionScreen()) screen->SetActive(true);
}

void Menu::back() {
  if (lh::GameObject* screen = selectionScreen()) screen->SetActive(false);
  setStartPanel(true);
}

void Menu::changePage(int direction) {
  // The arrows hide at the ends; a press that would still leave the pages
  // (a scene that wires its own buttons) changes nothing.
  if (!pageValid(page + direction)) return;
  // The old page is hidden before `page` changes, because the same index then selects the page to
  // show.
  if (lh::GameObject* shown = levelPanels[static_cast<std::size_t>(page)].Get()) shown->SetActive(false);
  page += direction;
  if (lh::GameObject* next = levelPanels[static_cast<std::size_t>(page)].Get()) next->SetActive(true);
  if (lh::GameObject* screen = selectionScreen())
    if (lh::Animator* a = screen->GetComponent<lh::Animator>()) a->SetTrigger("effect");
  checkLeftRightButtons();
  if (lh::Text* t = title.Get()) t->SetText(getSceneName(page));
}

void Menu::openLevel(int index) { StartRoutine(level(index)); }

void Menu::openScene(std::string scene) { StartRoutine(fadeToScene(std::move(scene))); }

lh::Routine Menu::level(int index) {
  const EnemyArmyLevel* record = levelData ? levelData->LevelAt(index) : nullptr;
  if (!record || leaving) co_return;
  // Set before the wait, so a second press during the fade ends at the check above and cannot
  // start another load.
  leaving = true;
  // The name is copied before the wait, so the load afterwards does not depend on the record still
  // being there.
  const std::string scene = record->scene;
  if (lh::Animator* a = transition.Get()) a->SetTrigger("fade");
  co_await lh::WaitRealSeconds(kFadeSeconds);
  // Stored before the load, so the progress already holds this level when the scene is requested.
  // addLevels uses the same value to pick the page it shows first.
  PlacementProgress(lh::PrefsSystem::Of(world()).prefs()).SetLevel(index);
  lh::AssetDatabase::Of(world()).LoadScene(world(), scene);
}

// Takes the name by value: the routine outlives the call that started it and needs its own copy
// after the wait. Unlike level, it leaves the stored level unchanged.
lh::Routine Menu::fadeToScene(std::string scene) {
  if (leaving) co_return;
  leaving = true;
  if (lh::Animator* a = transition.Get()) a->SetTrigger("fade");
  co_await lh::WaitRealSeconds(kFadeSeconds);
  lh::AssetDatabase::Of(world()).LoadScene(world(), scene);
}

lh::Routine Menu::showAfterPanelLeaves(lh::Ref<lh::GameObject> panel, bool settings) {
  setStartPanel(false);
  co_await lh::WaitRealSeconds(kPanelLeaveSeconds);
  // The settings menu opens before the panel is switched on; for how to play and credits this step
  // is skipped.
  if (settings) openSettings();
  if (lh::GameObject* p = panel.Get()) p->SetActive(true);
}

void Menu::openSettings() {
  // The scene's settings menu wherever it sits (the settings panel carries
  // it on its own canvas); when it closes, the start panel comes back.
  if (!settings) {
    // Looked up and subscribed on the first opening only. Subscribing at each opening would run
    // closeOptions several times for one close.
    settings = world().FindObjectOfType<Settings>();
    if (Settings* s = settings.Get())
      settingsClosedToken = s->OnSettingsMenuClosed.Subscribe([this] { closeOptions(); });
  }
  if (Settings* s = settings.Get()) s->openSettingsMenu();
}

void Menu::OnDestroy() {
  // Both handlers capture this menu, so they must be removed before it goes, or a later event
  // would call into a destroyed object. A reference that was never set has no subscription to
  // remove.
  if (Settings* s = settings.Get()) s->OnSettingsMenuClosed.Unsubscribe(settingsClosedToken);
  if (Settings* s = resetSource.Get()) s->OnStoredSettingsReset.Unsubscribe(settingsResetToken);
}

void Menu::options() { StartRoutine(showAfterPanelLeaves(optionsPanel, true)); }

void Menu::closeOptions() {
  // Runs for a direct call as well as when the settings menu reports that it has closed, so it
  // must work whether or not the panel is showing.
  if (lh::GameObject* o = optionsPanel.Get()) o->SetActive(false);
  setStartPanel(true);
}

void Menu::howToPlayOpen() { StartRoutine(showAfterPanelLeaves(howToPlay, false)); }

void Menu::closeHowToPlay() {
  setStartPanel(true);
  if (lh::GameObject* h = howToPlay.Get()) h->SetActive(false);
}

void Menu::creditsOpen() { StartRoutine(showAfterPanelLeaves(credits, false)); }

void Menu::closeCredits() {
  setStartPanel(true);
  if (lh::GameObject* c = credits.Get()) c->SetActive(false);
}

void Menu::quit() {
  if (lh::Application* app = lh::Application::Find(world())) app->Quit();
}

void Menu::Update() {
  // During the fade the back key is ignored, so no panel changes under a scene load that has
  // already begun.
  if (leaving) return;
  const lh::Input* input = lh::Input::Find(world());
  if (!input || !input->GetKeyDown(kBackKey)) return;
  // Each check that finds something open ends the handling, so one press closes one layer: with a
  // dropdown open over the settings, the first press closes just the dropdown.
  if (CloseOpenDropdown(world())) return;
  if (const lh::GameObject* content = Settings::settingsMenu.Get(); content && content->ActiveInHierarchy()) {
    // Goes through the settings menu's own back step, so that menu decides what the key closes.
    if (Settings* s = world().FindObjectOfType<Settings>()) s->back();
    return;
  }
  auto open = [](const lh::Ref<lh::GameObject>& panel) {
    const lh::GameObject* o = panel.Get();
    // Tests the whole hierarchy: a panel switched on under a hidden parent is not on screen and
    // must not use up the key press.
    return o && o->ActiveInHierarchy();
  };
  if (open(credits)) {
    closeCredits();
  } else if (open(howToPlay)) {
    // Comes before the selection screen, which is closed only when neither panel is open. With
    // nothing open, the key does nothing here.
    closeHowToPlay();
  } else if (const lh::GameObject* screen = selectionScreen(); screen && screen->ActiveInHierarchy()) {
    back();
  }
}
