/*
 * Keeps a slider's value within its limits, mirrors it in the anchors of the bar and knob, and
 * turns pointer positions into values. Changes funnel through Set, which clamps, stores, redraws
 * and then notifies, in that order. Awake bypasses it, so correcting an authored value raises no
 * event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "common/MathUtil.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace lh {
namespace {

bool IsVertical(SliderDirection d) { return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom; }
bool IsReversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

}  // namespace

float Slider::Clamped(float v) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  // std::clamp would let NaN through, and NaN never equals the stored value, so Set would notify
  // every time.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  const float next = Clamped(v);
  // The visuals are refreshed even for an unchanged value, since a new limit moves the knob: 5
  // sits at 0.5 of 0..10 but at 0.25 of 0..20. Listeners are not called, so one that sets the same
  // value again does not loop.
  if (next == value) {
    UpdateVisuals();
    return;
  }
  value = next;
  UpdateVisuals();
  if (!notify) return;
  InvokePersistentCalls(onValueChangedCalls, MethodValue(value), *this, "onValueChangedCalls");
  onValueChanged.Raise(value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
  if (std::isnan(v)) return;
  minValue = v;
  Set(value, true);
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v)) return;
  maxValue = v;
  Set(value, true);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers = v;
  Set(value, true);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also holds for swapped limits: minValue 10, maxValue 0 and value 7 give -3 / -10 = 0.3.
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
  if (std::isnan(n)) return;
  SetValue(minValue + (maxValue - minValue) * Clamp01(n));
}

bool Slider::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Slider::Awake() {
  value = Clamped(value);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool vertical = IsVertical(direction);
  const bool reversed = IsReversed(direction);
  auto axis = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
  if (RectTransform* fill = fillRect.Get()) {
    // At n = 0.3 the bar spans anchors 0 to 0.3, or 0.7 to 1 when reversed.
    axis(fill->anchorMin) = reversed ? 1 - n : 0;
    axis(fill->anchorMax) = reversed ? 1 : n;
  }
  if (RectTransform* handle = handleRect.Get()) {
    axis(handle->anchorMin) = reversed ? 1 - n : n;
    axis(handle->anchorMax) = reversed ? 1 - n : n;
  }
}

void Slider::FollowPointer(const PointerEventData& data) {
  if (!IsInteractable()) return;
  // The track is the knob's parent (or the bar's), else the slider itself.
  const RectTransform* track = nullptr;
  // The parent is measured because the knob and bar themselves move with the value.
  for (const Ref<RectTransform>* part : {&handleRect, &fillRect}) {
    if (!*part) continue;
    if (const Transform* parent = (*part)->transform().Parent())
      if ((track = parent->gameObject().GetComponent<RectTransform>())) break;
  }
  if (!track) track = GetComponent<RectTransform>();
  if (!track) return;
  Vec2 local;
  if (!track->ScreenPointToLocalPoint(data.position, local)) return;
  const Rect r = track->rect();
  const bool vertical = IsVertical(direction);
  const float length = vertical ? r.height : r.width;
  if (length == 0) return;
  // Local points are relative to the pivot, so the track's lower edge is subtracted: 200 wide with
  // pivot 0.5, local.x -40 gives (-40 + 100) / 200 = 0.3.
  float n = vertical ? (local.y - r.y) / length : (local.x - r.x) / length;
  if (IsReversed(direction)) n = 1 - n;
  SetNormalizedValue(n);
}

}  // namespace lh
