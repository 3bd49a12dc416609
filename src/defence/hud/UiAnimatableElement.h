#pragma once

#include "common/Event.h"
#include "defence/hud/BaseUiElementState.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace lh {
class Animator;
}

namespace Game::Scripts::ui {

// A HUD widget that comes and goes through its animation controller: Show and
// Hide only set the controller's integer "State" (BaseUiElementState) and never
// switch objects on or off. Setting the value it already has is harmless and
// is done often (every HUD state change, the tutorial hand every frame).
// Without an animator the calls do nothing.
class UiAnimatableElement : public lh::Component {
 public:
  // The animation parameter "State", hashed once.
  static const int State;

  lh::Ref<lh::Animator> animator;  // the widget's controller; has the int parameter "State"
  Event OnShow;                    // raised by the appear animation's end event
  Event OnHide;                    // raised by the disappear animation's end event

  void Show(bool withAnimation);  // SHOW, or APPEAR_WITHOUT_ANIMATION
  void Hide(bool withAnimation);  // HIDE, or DISAPPEAR_WITHOUT_ANIMATION
  void OnShowAnimationEnd();      // animation event at the end of the appear clip
  void OnHideAnimationEnd();      // animation event at the end of the disappear clip

  static void Describe(lh::TypeBuilder<UiAnimatableElement>& t);

 private:
  void SetState(BaseUiElementState state);
};

}  // namespace Game::Scripts::ui
