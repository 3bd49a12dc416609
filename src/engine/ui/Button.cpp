/*
 * Lets a press through to its listeners only while the button, its object and the canvas groups
 * above allow it.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace lh {

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Button::Press() {
  if (!IsInteractable()) return;
  InvokePersistentCalls(onClickCalls, std::monostate{}, *this, "onClickCalls");
  onClick.Raise();
}

}  // namespace lh
