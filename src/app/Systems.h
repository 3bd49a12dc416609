#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/Options.h"
#include "common/Vec2.h"
#include "common/Vec3.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace app {

// The engine systems of one run, made and added to the world in frame order
// (input first, so the UI sees this frame's pointer; stored settings last, so
// a frame's writes are flushed after everything else has run). All of the
// wiring of modules to the world lives in Systems.cpp.
class Systems {
 public:
  // assets is already attached to world. input may be null (no script).
  Systems(lh::World& world, lh::AssetDatabase& assets, const Options& options, lh::InputBackend* input);
  ~Systems();
  Systems(const Systems&) = delete;
  Systems& operator=(const Systems&) = delete;

  // True once the game has asked to quit (Application.Quit).
  bool QuitRequested() const;

  // The screen point of a world point through the main camera; nothing when
  // there is no main camera or the point is behind it.
  std::optional<Vec2> Project(Vec3 world) const;

  // A scripted widget action: click a button, pick a dropdown option, move a
  // slider. Logs why it was refused, naming the script line.
  void HandleUiAction(const lh::UiAction& action);

  // The state dump: frame, scene, clocks, stored settings, platform settings
  // and every object.
  nlohmann::json Dump() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
