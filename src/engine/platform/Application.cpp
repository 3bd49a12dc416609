#include "engine/platform/Application.h"

#include <stdexcept>

namespace lh {

Application& Application::Of(const World& world) {
  if (Application* a = Find(world)) return *a;
  throw std::logic_error("the world has no Application");
}

void Application::Quit() {
  quitRequested_ = true;
  if (world_) world_->Trace("quit", {});
}

}  // namespace lh
