/*
 * Sets the application's target frame rate once at start; a world without an application is left
 * alone.
 */
#include "defence/level/GameManager.h"

#include "engine/platform/Application.h"

namespace Game::Scripts {

void GameManager::Start() {
  if (lh::Application* app = lh::Application::Find(world())) app->SetTargetFrameRate(kTargetFrameRate);
}

void GameManager::Describe(lh::TypeBuilder<GameManager>& t) { t.Name("GameManager"); }

}  // namespace Game::Scripts
