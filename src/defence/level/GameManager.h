#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace Game::Scripts {

// Start-up: fixes the frame rate at 60 frames per second.
class GameManager : public lh::Component {
 public:
  static constexpr int kTargetFrameRate = 60;

  void Start() override;

  static void Describe(lh::TypeBuilder<GameManager>& t);
};

}  // namespace Game::Scripts
