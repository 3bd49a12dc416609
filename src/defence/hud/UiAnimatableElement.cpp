/*
 * Drives a widget's visibility through one integer parameter of its animator: Show and Hide choose
 * the value and SetState writes it. The two animation-end methods raise the events that tell
 * listeners a change has finished.
 */
#include "defence/hud/UiAnimatableElement.h"

#include "engine/anim/Animator.h"

namespace Game::Scripts::ui {

// Hashed once for all elements, so SetState passes an int and not the name.
const int UiAnimatableElement::State = lh::Animator::StringToHash("State");

void UiAnimatableElement::Describe(lh::TypeBuilder<UiAnimatableElement>& t) {
  t.Name("UiAnimatableElement");
  t.Field<&UiAnimatableElement::animator>("animator");
  t.Method<&UiAnimatableElement::Show>("Show");
  t.Method<&UiAnimatableElement::Hide>("Hide");
  t.Method<&UiAnimatableElement::OnShowAnimationEnd>("OnShowAnimationEnd");
  t.Method<&UiAnimatableElement::OnHideAnimationEnd>("OnHideAnimationEnd");
  t.Event<&UiAnimatableElement::OnShow>("OnShow");
  t.Event<&UiAnimatableElement::OnHide>("OnHide");
}

void UiAnimatableElement::Show(bool withAnimation) {
  // True writes 1 and false writes 3; Hide writes 2 or 0 in the same way.
  SetState(withAnimation ? BaseUiElementState::SHOW : BaseUiElementState::APPEAR_WITHOUT_ANIMATION);
}

void UiAnimatableElement::Hide(bool withAnimation) {
  SetState(withAnimation ? BaseUiElementState::HIDE : BaseUiElementState::DISAPPEAR_WITHOUT_ANIMATION);
}

void UiAnimatableElement::OnShowAnimationEnd() { OnShow.Raise(); }

void UiAnimatableElement::OnHideAnimationEnd() { OnHide.Raise(); }

void UiAnimatableElement::SetState(BaseUiElementState state) {
  // Without an animator the request is dropped, not kept for later.
  if (lh::Animator* a = animator.Get()) a->SetInteger(State, static_cast<int>(state));
}

}  // namespace Game::Scripts::ui
