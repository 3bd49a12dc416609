#pragma once

#include <cstdint>

#include "defence/hud/UiAnimatableElement.h"

class UIManager;

namespace Game::Scripts {
class Level;
class LevelManager;
}  // namespace Game::Scripts

namespace Game::Scripts::UI {

// A full-screen fade over the wait between a next-level or restart press and
// the load of the level (the level manager's load delay, in real seconds).
// Until then the old level is still on the field and the HUD already asks
// for a new line; the fade covers both, and, being a raycast target while
// shown, keeps strokes off the old level. It fades in at the press and out
// in the frame the level manager's current level is a new one, so the camera's
// glide to the new level's gates happens under it. It is not one of the HUD
// states: those stay as the state manager sets them.
class LevelTransitionFade : public lh::Component {
 public:
  lh::Ref<ui::UiAnimatableElement> element;  // the fade picture's element
  lh::Ref<UIManager> uiManager;              // whose two button events start the fade

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool IsWaiting() const { return waiting; }

  static void Describe(lh::TypeBuilder<LevelTransitionFade>& t);

 private:
  void OnButtonPressed();

  lh::Ref<LevelManager> levelManager;  // found at the first run
  lh::Ref<Level> levelAtPress;         // the level on the field when the button was pressed
  bool waiting = false;                // a press was seen and no new level has come yet
  std::uint64_t restartToken = 0, nextLevelToken = 0;
};

}  // namespace Game::Scripts::UI
