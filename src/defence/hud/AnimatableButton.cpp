/*
 * Ties a clickable widget to an animated element: clicks on the first are passed on as
 * OnButtonClick from Start until OnDestroy, while Show and Hide go to the second.
 */
#include "defence/hud/AnimatableButton.h"

#include "engine/ui/Button.h"

namespace Game::Scripts::UI {

void AnimatableButton::Describe(lh::TypeBuilder<AnimatableButton>& t) {
  t.Name("AnimatableButton");
  t.Field<&AnimatableButton::element>("element");
  t.Field<&AnimatableButton::button>("button");
  t.Method<&AnimatableButton::Show>("Show");
  t.Method<&AnimatableButton::Hide>("Hide");
  t.Event<&AnimatableButton::OnButtonClick>("OnButtonClick");
}

void AnimatableButton::Start() {
  // The lambda captures this, so the subscription must not outlive the component; OnDestroy
  // removes it by its token.
  if (lh::Button* b = button.Get()) clickToken = b->onClick.Subscribe([this] { OnButtonClick.Raise(); });
}

void AnimatableButton::OnDestroy() {
  if (lh::Button* b = button.Get()) b->onClick.Unsubscribe(clickToken);
  clickToken = 0;
}

void AnimatableButton::Show(bool withAnimation) {
  if (auto* e = element.Get()) e->Show(withAnimation);
}

void AnimatableButton::Hide(bool withAnimation) {
  if (auto* e = element.Get()) e->Hide(withAnimation);
}

}  // namespace Game::Scripts::UI
