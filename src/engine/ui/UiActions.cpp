/*
 * Carries out scripted clicks, dropdown picks and slider moves by calling the widget's own
 * methods. Each case looks its widget up through the same helper and turns a failed lookup into a
 * refusal text. No pointer event or hit test is involved, so a widget covered by another graphic
 * still answers.
 */
#include "engine/ui/UiActions.h"

#include "engine/core/GameObject.h"
#include "engine/core/ObjectPath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"

namespace lh {
namespace {

// The interactable widget W on the active object at path, or null.
template <typename W>
W* UsableWidget(const World& world, const std::string& path) {
  GameObject* object = FindByPath(world, path);
  W* widget = object ? object->GetComponent<W>() : nullptr;
  return widget && widget->IsInteractable() ? widget : nullptr;
}

std::string NoWidget(const char* kind, const std::string& path) {
  return std::string("no active, interactable ") + kind + " at \"" + path + "\"";
}

}  // namespace

std::optional<std::string> ApplyUiAction(World& world, const UiAction& action) {
  switch (action.kind) {
    case UiAction::Kind::Click: {
      Button* button = UsableWidget<Button>(world, action.path);
      if (!button) return NoWidget("button", action.path);
      button->Press();
      return std::nullopt;
    }
    case UiAction::Kind::Dropdown: {
      Dropdown* dropdown = UsableWidget<Dropdown>(world, action.path);
      if (!dropdown) return NoWidget("dropdown", action.path);
      // The cast drops any fraction before the range test, so 2.7 picks option 2. With three
      // options the index 3 is refused here and the dropdown is left as it was.
      const int index = static_cast<int>(action.value);
      if (index < 0 || index >= static_cast<int>(dropdown->options.size()))
        return "the dropdown at \"" + action.path + "\" has no option " + std::to_string(index);
      dropdown->SetValue(index);
      return std::nullopt;
    }
    case UiAction::Kind::Slider: {
      Slider* slider = UsableWidget<Slider>(world, action.path);
      if (!slider) return NoWidget("slider", action.path);
      slider->SetValue(action.value);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace lh
