/*
 * Shows an element and starts a routine that hides it again after a delay.
 */
#include "defence/hud/AutoHideUiAnimatableElement.h"

namespace Game::Scripts::UI {

void AutoHideUiAnimatableElement::Describe(lh::TypeBuilder<AutoHideUiAnimatableElement>& t) {
  t.Name("AutoHideUiAnimatableElement");
  t.Field<&AutoHideUiAnimatableElement::hideDelay>("hideDelay", lh::kSeconds);
  t.Field<&AutoHideUiAnimatableElement::element>("element");
  t.Method<&AutoHideUiAnimatableElement::Show>("Show");
  t.Method<&AutoHideUiAnimatableElement::Hide>("Hide");
}

void AutoHideUiAnimatableElement::Show(bool withAnimation) {
  if (auto* e = element.Get()) e->Show(withAnimation);
  // Show at 0 s and again at 1 s with a hideDelay of 3 gives hides at 3 s and 4 s.
  StartRoutine(HideWithDelay());
}

void AutoHideUiAnimatableElement::Hide(bool withAnimation) {
  if (auto* e = element.Get()) e->Hide(withAnimation);
}

lh::Routine AutoHideUiAnimatableElement::HideWithDelay() {
  co_await lh::WaitRealSeconds(hideDelay);
  // The reference is resolved again after the wait, since the element may have gone in the
  // meantime.
  if (auto* e = element.Get()) e->Hide(true);
}

}  // namespace Game::Scripts::UI
