/*
 * Turns the raw changes of a frame into the state the game asks for: what is held, what went down
 * or up this frame, and where the mouse and fingers are. BeginFrame polls the backend and passes
 * the result to Apply, which clears last frame's edges and then feeds the changes to ApplyKey,
 * ApplyButton and ApplyTouch. Each key, button and finger takes at most one change per frame;
 * further ones go into waiting_ and are replayed first in the next frame, so a quick tap is still
 * seen as a press and then a release.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace lh {
namespace {

// Ignores case. The casts matter because tolower is undefined for negative char values.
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
  // Reached only by a value that matches none of the cases.
  return "?";
}

void InputFrame::Clear() {
  keys.clear();
  mouseButtons.clear();
  mousePosition.reset();
  wheel = 0;
  touches.clear();
}

// A reported mouse position counts as input even when the mouse has not moved.
bool InputFrame::Empty() const {
  return keys.empty() && mouseButtons.empty() && !mousePosition && wheel == 0 && touches.empty();
}

Input& Input::Of(World& world) { return world.RequireSystem<Input>("Input"); }

void Input::BeginFrame(World& world) {
  scratch_.Clear();
  // Without a backend the empty frame is still applied, so edges end and lifted fingers are
  // removed on time.
  if (backend_) backend_->Poll(static_cast<int>(world.time().frameCount), scratch_);
  Apply(scratch_);
}

void Input::Apply(const InputFrame& frame) {
  // Edges last one frame.
  for (KeyState& k : keys_) k.down = k.up = k.waiting = false;
  std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
  std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);
  std::fill(std::begin(buttonWaiting_), std::end(buttonWaiting_), false);
  fingerNews_.clear();

  // What was held back last frame happened first, then this frame's news, each
  // in the order it happened. Either may be held back (again) for the next.
  std::swap(carried_, waiting_);
  waiting_.Clear();

  // The replay reads carried_ while the Apply methods push to waiting_. They must be separate
  // lists, since a push into the one being looped over could invalidate the loop.
  for (const InputFrame::KeyChange& change : carried_.keys) ApplyKey(change);
  for (const InputFrame::KeyChange& change : frame.keys) ApplyKey(change);
  for (const InputFrame::ButtonChange& change : carried_.mouseButtons) ApplyButton(change);
  for (const InputFrame::ButtonChange& change : frame.mouseButtons) ApplyButton(change);

  // No reported position means no movement: the delta is zero and the old position stands.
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
  // Must come before the reports below, which add their movement to this zeroed delta.
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2();
  }
  for (const InputFrame::TouchReport& report : carried_.touches) ApplyTouch(report);
  for (const InputFrame::TouchReport& report : frame.touches) ApplyTouch(report);
  carried_.Clear();
}

// A press, release and press arriving together show as down in the first frame, up in the second
// and down in the third.
void Input::ApplyKey(const InputFrame::KeyChange& change) {
  KeyState& k = KeyFor(change.key);
  const bool changes = change.down != k.held;
  // Once one change of a key waits, everything after it waits too, even a repeat, so the order is
  // kept.
  if (k.waiting || (changes && (k.down || k.up))) {
    k.waiting = true;
    waiting_.keys.push_back(change);
    return;
  }
  if (!changes) return;  // a repeat of what it already is
  k.held = change.down;
  (change.down ? k.down : k.up) = true;
}

void Input::ApplyButton(const InputFrame::ButtonChange& change) {
  // Guards the fixed-size button arrays; a button outside them is ignored.
  if (!ValidButton(change.button, kMouseButtons)) return;
  const int b = change.button;
  const bool changes = change.down != buttonHeld_[b];
  if (buttonWaiting_[b] || (changes && (buttonDown_[b] || buttonUp_[b]))) {
    buttonWaiting_[b] = true;
    waiting_.mouseButtons.push_back(change);
    return;
  }
  if (!changes) return;
  buttonHeld_[b] = change.down;
  (change.down ? buttonDown_[b] : buttonUp_[b]) = true;
}

// Finds this frame's record for a finger, or adds one. It is kept apart from touches_ so that it
// also covers a finger with no touch there yet.
Input::FingerNews& Input::NewsFor(int fingerId) {
  for (FingerNews& n : fingerNews_)
    if (n.fingerId == fingerId) return n;
  fingerNews_.push_back(FingerNews{fingerId, false, false});
  return fingerNews_.back();
}

void Input::ApplyTouch(const InputFrame::TouchReport& report) {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == report.fingerId; });
  // A touch that ended this frame is still listed but no longer counts as down.
  const bool down = it != touches_.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
  const bool lifts = report.phase == TouchPhase::Ended || report.phase == TouchPhase::Canceled;
  // A Began always starts a touch (the same finger down again without a lift
  // between is a fresh touch); other news of a finger that is not down means
  // it is down now; a lift ends a finger that is down.
  const bool changes = report.phase == TouchPhase::Began || (lifts ? down : !down);
  FingerNews& news = NewsFor(report.fingerId);
  // The same rule as for keys: after a Began, an Ended in the same frame waits for the next, and
  // so does any later report of that finger.
  if (news.waiting || (changes && news.changed)) {
    news.waiting = true;
    waiting_.touches.push_back(report);
    return;
  }
  if (!changes) {
    if (!down) return;  // the lift of a finger we never saw go down
    // A finger that went down this frame stays Began, with no movement: there
    // is no last frame to move from.
    Touch& t = *it;
    if (t.phase != TouchPhase::Began) {
      // Several moves in one frame add up: from x = 0 to 3 and then 5 gives a delta of 5.
      t.deltaPosition += report.position - t.position;
      t.phase = report.phase;
    }
    t.position = report.position;
    return;
  }
  news.changed = true;
  if (lifts) {
    // The lifted touch stays listed with its last position and movement, so the game can read it
    // until the next Apply removes it.
    Touch& t = *it;
    t.deltaPosition += report.position - t.position;
    t.position = report.position;
    t.phase = report.phase;
    return;
  }
  // A finger first heard of through Moved or Stationary also starts as Began. One already listed
  // is overwritten in place, so it keeps its index and is not listed twice.
  const Touch fresh{report.fingerId, TouchPhase::Began, report.position, Vec2()};
  if (it != touches_.end())
    *it = fresh;
  else
    touches_.push_back(fresh);
}

// Adds nothing, unlike KeyFor, so a key that was never reported simply reads as not held, not down
// and not up.
const Input::KeyState* Input::FindKey(std::string_view key) const {
  for (const KeyState& k : keys_)
    if (SameKey(k.key, key)) return &k;
  return nullptr;
}

// The first report of a key creates its entry, with the name in lower case; the entry is then
// reused for any spelling of that name.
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

// Axis names must match exactly, case included, unlike key names; an unknown one reads 0.
float Input::GetAxis(std::string_view axis) const {
  if (axis == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
  if (axis == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
  if (axis == "Mouse ScrollWheel") return wheel_;
  return 0;
}

// The index is a place in the current list, not a finger id, and can shift between frames when a
// lifted finger is removed. Follow a finger by its fingerId.
const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount())
    throw std::out_of_range("Input::GetTouch(" + std::to_string(index) + "): there are " +
                            std::to_string(touchCount()) + " touches");
  return touches_[static_cast<std::size_t>(index)];
}

}  // namespace lh
