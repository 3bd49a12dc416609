#pragma once

#include <vector>

#include "common/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerEvents.h"

namespace lh {

// A clickable widget. The pointer reaches it through a graphic on its object
// or below (usually its Image). A press calls the scene-wired onClickCalls in
// order, then raises onClick.
class Button : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;
  std::vector<PersistentCall> onClickCalls;
  Event onClick;

  // Enabled on an active object, interactable, and no canvas group above says otherwise.
  bool IsInteractable() const;
  // What a click does; nothing when the button is not interactable.
  void Press();
  void SetInteractable(bool value) { interactable = value; }

  void OnPointerClick(const PointerEventData&) override { Press(); }

  static void Describe(TypeBuilder<Button>& t) {
    t.Name("Button");
    t.Field<&Button::interactable>("interactable");
    t.Field<&Button::onClickCalls>("onClickCalls");
    t.Method<&Button::Press>("Press");
    t.Method<&Button::SetInteractable>("SetInteractable");
    // The click listeners code adds, beside the scene-wired onClickCalls.
    t.Event<&Button::onClick>("onClick");
  }
};

}  // namespace lh
