#pragma once

#include "defence/hud/UiAnimatableElement.h"

namespace lh {
class Slider;
class Text;
}  // namespace lh

namespace Game::Scripts::UI {

// The level numbers and the level's progress bar: the bar runs from 0 to the
// level's enemy count, the labels name the current level and the next one.
class ProgressBarController : public lh::Component {
 public:
  lh::Ref<lh::Text> currentLevelLabel;
  lh::Ref<lh::Text> nextLevelLabel;
  lh::Ref<ui::UiAnimatableElement> element;
  lh::Ref<lh::Slider> slider;  // value = enemies killed, maximum = enemies in the level

  void UpdateLevelInfo(int currentLevel, int maxScore);  // labels "n" and "n+1", slider maximum
  void UpdateLevelProgress(int currentProgress);         // slider value
  void Show(bool withAnimation);
  void Hide(bool withAnimation);

  static void Describe(lh::TypeBuilder<ProgressBarController>& t);
};

}  // namespace Game::Scripts::UI
