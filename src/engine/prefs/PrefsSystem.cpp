/*
 * Ties the settings store to the world's trace for as long as the system lives: the constructor
 * installs listeners that report to the trace, and the destructor takes them out again.
 */
#include "engine/prefs/PrefsSystem.h"

#include <stdexcept>

namespace lh {

PrefsSystem::PrefsSystem(World& world, Prefs& prefs) : world_(world), prefs_(prefs) {
  prefs_.SetWriteListener([this](std::string_view key, Prefs::Value value) {
    if (!world_.Tracing()) return;
    if (const int* i = std::get_if<int>(&value))
      world_.Trace("prefs", {{"key", std::string(key)}, {"value", *i}});
    else
      world_.Trace("prefs", {{"key", std::string(key)}, {"value", static_cast<double>(std::get<float>(value))}});
  });
  prefs_.SetDeleteListener([this](std::string_view key) {
    world_.Trace("prefs", {{"key", std::string(key)}, {"deleted", true}});
  });
  prefs_.SetDeleteAllListener([this] { world_.Trace("prefs", {{"deleted_all", true}}); });
}

PrefsSystem::~PrefsSystem() {
  // The listeners capture this, so they must be gone before the object is; the flush then saves
  // what was written since the last EndFrame.
  prefs_.SetWriteListener(nullptr);
  prefs_.SetDeleteListener(nullptr);
  prefs_.SetDeleteAllListener(nullptr);
  prefs_.Flush();
}

PrefsSystem& PrefsSystem::Of(const World& world) { return world.RequireSystem<PrefsSystem>("PrefsSystem"); }

}  // namespace lh
