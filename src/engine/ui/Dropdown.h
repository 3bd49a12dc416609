#pragma once

#include <string>
#include <vector>

#include "common/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace lh {

// A choice among options, by index. A click opens the list of options under
// the widget (itemHeight canvas units each); the next click picks the option
// under the pointer, or closes the list when it misses. Every change of the
// value, from the list or from code, calls the scene-wired
// onValueChangedCalls and then raises onValueChanged with the new index;
// choosing the current option notifies nobody. captionText (optional) shows
// the chosen option.
class Dropdown : public Component, public IPointerClickHandler {
 public:
  std::vector<std::string> options;
  int value = 0;
  bool interactable = true;
  Ref<Text> captionText;
  float itemHeight = 30;
  std::vector<PersistentCall> onValueChangedCalls;
  EventOf<int> onValueChanged;

  int Value() const { return value; }
  // Clamped to the options (0 when there are none); notifies when it changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);
  void RefreshShownValue();  // the caption shows options[value]

  bool IsInteractable() const;
  bool IsExpanded() const { return expanded_; }
  void Show();  // opens the list (when interactable)
  void Hide();
  // The list's rows on the screen, and which one holds a point (-1: none).
  Rect ItemScreenRect(int index) const;
  int ItemAtScreenPoint(Vec2 screen) const;

  void Awake() override;  // an authored value outside the options is brought in, silently
  void OnDisable() override { Hide(); }
  void OnPointerClick(const PointerEventData&) override;

  static void Describe(TypeBuilder<Dropdown>& t) {
    t.Name("Dropdown");
    t.Field<&Dropdown::options>("options");
    t.Field<&Dropdown::value>("value");
    t.Field<&Dropdown::interactable>("interactable");
    t.Field<&Dropdown::captionText>("captionText");
    t.Field<&Dropdown::itemHeight>("itemHeight", NumberRange{0, 100000});
    t.Field<&Dropdown::onValueChangedCalls>("onValueChangedCalls");
    t.State<&Dropdown::expanded_>("expanded");
    t.Method<&Dropdown::SetValue>("SetValue");
  }

 private:
  int Clamped(int v) const;
  void Set(int v, bool notify);

  bool expanded_ = false;
};

}  // namespace lh
