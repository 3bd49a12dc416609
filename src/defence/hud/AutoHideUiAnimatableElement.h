#pragma once

#include "defence/hud/UiAnimatableElement.h"
#include "engine/core/Routine.h"

namespace Game::Scripts::UI {

// A widget that hides itself hideDelay real seconds after each Show. Every
// Show starts its own delayed hide; Hide does not cancel the pending ones.
class AutoHideUiAnimatableElement : public lh::Component {
 public:
  float hideDelay = 0;  // real seconds (the time scale does not affect them)
  lh::Ref<ui::UiAnimatableElement> element;

  void Show(bool withAnimation);  // element.Show, then a new HideWithDelay
  void Hide(bool withAnimation);  // element.Hide; pending delayed hides still run
  lh::Routine HideWithDelay();    // waits hideDelay real seconds, then element.Hide(true)

  static void Describe(lh::TypeBuilder<AutoHideUiAnimatableElement>& t);
};

}  // namespace Game::Scripts::UI
