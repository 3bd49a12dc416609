#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace lh {
namespace {

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ValidButton(int button, int count) { return button >= 0 && button < count; }

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "canceled";
  }
  return "?";
}

void InputFrame::Clear() {
  keys.clear();
  mouseButtons.clear();
  mousePosition.reset();
  wheel = 0;
  touches.clear();
}

bool InputFrame::Empty() const {
  return keys.empty() && mouseButtons.empty() && !mousePosition && wheel == 0 && touches.empty();
}

Input& Input::Of(World& world) { return world.RequireSystem<Input>("Input"); }

void Input::BeginFrame(World& world) {
  scratch_.Clear();
  if (backend_) backend_->Poll(static_cast<int>(world.time().frameCount), scratch_);
  Apply(scratch_);
}

void Input::Apply(const InputFrame& frame) {
  // Edges last one frame.
  for (KeyState& k : keys_) k.down = k.up = false;
  std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
  std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);

  // Keys and buttons in the order they happened: a press and release within
  // one frame reads as down and up this frame, not held.
  for (const InputFrame::KeyChange& change : frame.keys) {
    KeyState& k = KeyFor(change.key);
    if (change.down) {
      if (!k.held) k.down = true;
      k.held = true;
    } else {
      if (k.held) k.up = true;
      k.held = false;
    }
  }
  for (const InputFrame::ButtonChange& change : frame.mouseButtons) {
    if (!ValidButton(change.button, kMouseButtons)) continue;
    bool& held = buttonHeld_[change.button];
    if (change.down) {
      if (!held) buttonDown_[change.button] = true;
      held = true;
    } else {
      if (held) buttonUp_[change.button] = true;
      held = false;
    }
  }

  mouseDelta_ = Vec2();
  if (frame.mousePosition) {
    mouseDelta_ = *frame.mousePosition - mousePosition_;
    mousePosition_ = *frame.mousePosition;
  }
  wheel_ = frame.wheel;

  // Fingers lifted last frame are gone; the rest are held where they were
  // unless this frame says otherwise.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2();
  }
  for (const InputFrame::TouchReport& report : frame.touches) ApplyTouch(report);
}

void Input::ApplyTouch(const InputFrame::TouchReport& report) {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == report.fingerId; });
  if (it == touches_.end()) {
    // A finger we never saw go down: news of its lifting means nothing; any
    // other news means it is down now.
    if (report.phase == TouchPhase::Ended || report.phase == TouchPhase::Canceled) return;
    touches_.push_back(Touch{report.fingerId, TouchPhase::Began, report.position, Vec2()});
    return;
  }
  Touch& t = *it;
  if (report.phase == TouchPhase::Began) {
    // The same finger down again without a lift between: a fresh touch.
    t = Touch{report.fingerId, TouchPhase::Began, report.position, Vec2()};
    return;
  }
  // A finger that went down this frame stays Began (with no movement: there
  // is no last frame to move from) unless it also lifts.
  const bool beganNow = t.phase == TouchPhase::Began;
  if (!beganNow) t.deltaPosition += report.position - t.position;
  t.position = report.position;
  if (beganNow && report.phase != TouchPhase::Ended && report.phase != TouchPhase::Canceled) return;
  t.phase = report.phase;
}

const Input::KeyState* Input::FindKey(std::string_view key) const {
  for (const KeyState& k : keys_)
    if (SameKey(k.key, key)) return &k;
  return nullptr;
}

Input::KeyState& Input::KeyFor(std::string_view key) {
  for (KeyState& k : keys_)
    if (SameKey(k.key, key)) return k;
  keys_.push_back(KeyState{Lower(key)});
  return keys_.back();
}

bool Input::GetKey(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && k->held;
}

bool Input::GetKeyDown(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && k->down;
}

bool Input::GetKeyUp(std::string_view key) const {
  const KeyState* k = FindKey(key);
  return k && k->up;
}

bool Input::GetMouseButton(int button) const { return ValidButton(button, kMouseButtons) && buttonHeld_[button]; }
bool Input::GetMouseButtonDown(int button) const { return ValidButton(button, kMouseButtons) && buttonDown_[button]; }
bool Input::GetMouseButtonUp(int button) const { return ValidButton(button, kMouseButtons) && buttonUp_[button]; }

float Input::GetAxis(std::string_view axis) const {
  if (axis == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
  if (axis == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
  if (axis == "Mouse ScrollWheel") return wheel_;
  return 0;
}

const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount())
    throw std::out_of_range("Input::GetTouch(" + std::to_string(index) + "): there are " +
                            std::to_string(touchCount()) + " touches");
  return touches_[static_cast<std::size_t>(index)];
}

}  // namespace lh
