/*
 * Keeps a dropdown's index, caption and open list in step. SetValue and SetValueWithoutNotify go
 * through Set, which clamps, refreshes the caption and then notifies if asked; ClearOptions and
 * Awake write value directly and notify nobody. Show also reports the opened list to the UI
 * system, and ItemAtScreenPoint tests a point against the rows that ItemScreenRect computes.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace lh {

int Dropdown::Clamped(int v) const {
  if (options.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Set(int v, bool notify) {
  const int next = Clamped(v);
  // Compared after clamping: with 3 options and value 2, a request for 9 becomes 2 and stops here.
  if (next == value) return;
  value = next;
  RefreshShownValue();
  if (!notify) return;
  // Value and caption are already updated, so a listener that reads them sees the new choice.
  InvokePersistentCalls(onValueChangedCalls, MethodValue(value), *this, "onValueChangedCalls");
  onValueChanged.Raise(value);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::ClearOptions() {
  options.clear();
  value = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  // The index stays as it was; after ClearOptions it is 0, so the caption shows the first option
  // added.
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* caption = captionText.Get())
    caption->SetText(options.empty() ? std::string() : options[static_cast<std::size_t>(Clamped(value))]);
}

bool Dropdown::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Dropdown::Awake() {
  value = Clamped(value);
  RefreshShownValue();
}

void Dropdown::Show() {
  if (!IsInteractable() || options.empty()) return;
  expanded_ = true;
  if (World* world = gameObject().GetWorld())
    if (UiSystem* ui = UiSystem::Find(*world)) ui->DropdownOpened(*this);
}

void Dropdown::Hide() { expanded_ = false; }

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (expanded_)
    Hide();
  else
    Show();
}

Rect Dropdown::ItemScreenRect(int index) const {
  const auto* rt = GetComponent<RectTransform>();
  if (!rt || index < 0 || index >= static_cast<int>(options.size())) return Rect();
  const Rect box = rt->ScreenRect();
  const Canvas* canvas = rt->canvas();
  // itemHeight is in canvas units while the box is in screen pixels, hence the scale.
  const float h = itemHeight * (canvas ? canvas->scaleFactor() : 1.0f);
  // The list hangs below the box; where the screen ends first it stands on
  // the box instead, and where neither side holds it, it rests on the
  // screen's foot over the box: every row stays on the screen for a finger.
  const float list = static_cast<float>(options.size()) * h;
  const World* world = gameObject().GetWorld();
  const float screenHeight = world ? static_cast<float>(world->screen().height) : box.yMax() + list;
  float top = box.y;
  // Here y grows upwards. Four rows of 30 under a box from y 50 to 90 would end at -70, so on a
  // screen 600 high the top becomes 90 + 120 = 210 and row 0 spans 180 to 210.
  if (box.y - list < 0) top = box.yMax() + list <= screenHeight ? box.yMax() + list : std::min(list, screenHeight);
  return Rect(box.x, top - static_cast<float>(index + 1) * h, box.width, h);
}

int Dropdown::ItemAtScreenPoint(Vec2 screen) const {
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (ItemScreenRect(i).Normalized().Contains(screen)) return i;
  return -1;
}

}  // namespace lh
