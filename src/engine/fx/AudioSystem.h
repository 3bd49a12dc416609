#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace lh {

// The game's sound output: the master volume every source is scaled by. In a
// headless run nothing is heard, but the volume is kept and traced the same way.
class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World* world = nullptr) : world_(world) {}

  static AudioSystem* Find(const World& world) { return world.GetSystem<AudioSystem>(); }
  static AudioSystem& Of(const World& world);  // throws std::logic_error when the world has none

  float masterVolume() const { return masterVolume_; }
  // Clamped to [0, 1] (not a number changes nothing); traced as "volume" with the value kept.
  void SetMasterVolume(float volume);

  // The volume the player stored, taken at start-up: the same clamp, no trace
  // (nothing changed in the run).
  void RestoreVolume(float volume);

  // Silences the output without touching the player's volume (the placement
  // pause); a new scene is heard again.
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  float OutputVolume() const { return muted_ ? 0.0f : masterVolume_; }  // what the mixer scales by
  void SceneUnloaded(World&) override { muted_ = false; }

  // The world traced into; the one the system was added to is taken at its first frame.
  void SetWorld(World* world) { world_ = world; }
  void BeginFrame(World& world) override {
    if (!world_) world_ = &world;
  }

  static void Describe(TypeBuilder<AudioSystem>& t) {
    t.Name("AudioSystem");
    t.State<&AudioSystem::masterVolume_>("masterVolume");
    t.State<&AudioSystem::muted_>("muted");
  }

 private:
  World* world_ = nullptr;
  float masterVolume_ = 1;
  bool muted_ = false;
};

}  // namespace lh
