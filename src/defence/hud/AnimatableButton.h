#pragma once

#include "common/Event.h"
#include "defence/hud/UiAnimatableElement.h"

namespace lh {
class Button;
}

namespace Game::Scripts::UI {

// A button that comes and goes through its animated element and re-raises
// its clicks as OnButtonClick.
class AnimatableButton : public lh::Component {
 public:
  lh::Ref<ui::UiAnimatableElement> element;
  lh::Ref<lh::Button> button;  // the clickable widget
  Event OnButtonClick;         // raised on every press of button

  void Start() override;  // listens to button's clicks
  void OnDestroy() override;

  void Show(bool withAnimation);
  void Hide(bool withAnimation);

  static void Describe(lh::TypeBuilder<AnimatableButton>& t);

 private:
  std::uint64_t clickToken = 0;  // our listener on button->onClick; 0 when none
};

}  // namespace Game::Scripts::UI
