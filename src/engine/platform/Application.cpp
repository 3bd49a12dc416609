/*
 * Looks up a world's application and records a request to quit, tracing it when world_ is set.
 */
#include "engine/platform/Application.h"

#include <stdexcept>

namespace lh {

Application& Application::Of(const World& world) { return world.RequireSystem<Application>("Application"); }

void Application::Quit() {
  quitRequested_ = true;
  if (world_) world_->Trace("quit", {});
}

}  // namespace lh
