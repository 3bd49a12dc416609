#pragma once

#include <vector>

#include "common/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace lh {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumTraits<SliderDirection> {
  static constexpr EnumEntry entries[] = {
      {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
};

// A value between minValue and maxValue, set by dragging along the slider or
// from code. Every change of the value, from the pointer or from code, calls
// the scene-wired onValueChangedCalls and then raises onValueChanged with the
// new value; setting the value it already has notifies nobody.
//
// fillRect and handleRect (optional) are the bar and the knob: the slider sets
// their anchors so the bar covers the value's share of its parent and the knob
// sits at its end.
class Slider : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<PersistentCall> onValueChangedCalls;
  EventOf<float> onValueChanged;

  float Value() const { return value; }
  // Clamped to the range (and rounded with wholeNumbers); notifies when the
  // stored value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // Changing the range keeps the value inside it (notifying when that moves it).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);
  float normalizedValue() const;  // 0..1 across the range; 0 when the range is empty
  void SetNormalizedValue(float n);

  bool IsInteractable() const;

  void Awake() override;  // an authored value outside the range is brought in, silently
  void OnPointerDown(const PointerEventData& data) override { FollowPointer(data); }
  void OnDrag(const PointerEventData& data) override { FollowPointer(data); }

  static void Describe(TypeBuilder<Slider>& t) {
    t.Name("Slider");
    t.Field<&Slider::minValue>("minValue");
    t.Field<&Slider::maxValue>("maxValue");
    t.Field<&Slider::wholeNumbers>("wholeNumbers");
    t.Field<&Slider::value>("value");
    t.Field<&Slider::interactable>("interactable");
    t.Field<&Slider::direction>("direction");
    t.Field<&Slider::fillRect>("fillRect");
    t.Field<&Slider::handleRect>("handleRect");
    t.Field<&Slider::onValueChangedCalls>("onValueChangedCalls");
    t.Method<&Slider::SetValue>("SetValue");
  }

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FollowPointer(const PointerEventData& data);
};

}  // namespace lh
