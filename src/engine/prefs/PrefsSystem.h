#pragma once

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace lh {

// Puts the stored settings into the frame: game code reaches them through
// PrefsSystem::Of(world()).prefs(); the writes of a frame go to disk together
// at the end of that frame, and every write is traced as a "prefs" event.
class PrefsSystem : public WorldSystem {
 public:
  PrefsSystem(World& world, Prefs& prefs);
  ~PrefsSystem() override;

  Prefs& prefs() const { return prefs_; }
  static PrefsSystem& Of(const World& world);  // throws std::logic_error when the world has none

  void EndFrame(World&) override { prefs_.Flush(); }

 private:
  World& world_;
  Prefs& prefs_;
};

}  // namespace lh
