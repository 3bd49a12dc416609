/*
 * Registers the HUD's described types in one call, the animated element first and the manager with
 * its state record last.
 */
#include "defence/hud/HudTypes.h"

#include "defence/hud/LevelTransitionFade.h"
#include "defence/hud/UIManager.h"
#include "engine/core/TypeRegistry.h"

void RegisterHudTypes(lh::TypeRegistry& registry) {
  // The types from here to TutorialHandController come in through UIManager.h, which includes
  // their headers.
  registry.Add<Game::Scripts::ui::UiAnimatableElement>();
  registry.Add<Game::Scripts::UI::AnimatableButton>();
  registry.Add<Game::Scripts::UI::AutoHideUiAnimatableElement>();
  registry.Add<Game::Scripts::UI::AvailableToSpawnController>();
  registry.Add<Game::Scripts::UI::ProgressBarController>();
  registry.Add<Game::Scripts::UI::TutorialHandController>();
  registry.Add<Game::Scripts::UI::LevelTransitionFade>();
  registry.Add<UIManager>();
  registry.Add<UIState>();
}
