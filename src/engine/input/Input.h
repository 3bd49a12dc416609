#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Vec2.h"
#include "engine/core/World.h"

namespace lh {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);  // "began", "moved", "stationary", "ended", "canceled"

// One finger on the screen during this frame. Positions in pixels, origin
// bottom left, y up; deltaPosition is the movement since the last frame.
struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 deltaPosition;
};

// What a back end saw since the last frame, in the order it happened. Fingers
// that are down and have no news this frame need not be reported: they stay
// where they are as Stationary.
struct InputFrame {
  struct KeyChange {
    std::string key;  // a key name such as "a", "x", "space", "left shift"
    bool down;
  };
  struct ButtonChange {
    int button;  // 0 left, 1 right, 2 middle
    bool down;
  };
  struct TouchReport {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
  };

  std::vector<KeyChange> keys{};
  std::vector<ButtonChange> mouseButtons{};
  std::optional<Vec2> mousePosition{};  // the pointer's new position, if it moved
  float wheel = 0;                      // scroll this frame, in "Mouse ScrollWheel" units (0.1 a notch)
  std::vector<TouchReport> touches{};

  void Clear();
  bool Empty() const;
};

// Where input comes from: SDL events, a script file, or a test.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Fills out (cleared by the caller) with everything for frame `frame`
  // (the world's frame count, the first frame is 1).
  virtual void Poll(int frame, InputFrame& out) = 0;
};

// The input state of the current frame: keys, mouse and touches. BeginFrame,
// the first thing of every frame, asks the back end what happened and builds
// the state that components read during the frame. Add it before any system
// that reads it (the UI).
//
// Each key, mouse button and finger changes at most once a frame (down or up;
// a finger begins or ends). A quick click or tap whose press and release fall
// into one frame therefore reads as a press in that frame (held, as if the
// release had come just after it) and the release in the next; whatever that
// key, button or finger reported after the held-back change waits with it, in
// order, while the others go on. So a reader that looks at one edge a frame
// (down, else up, else held) never loses a press or a release, and a touch's
// single phase can say Began and then Ended.
//
// Keys are named as strings and compared without regard to case ("A" == "a").
// Axes: "Mouse X" and "Mouse Y" are the pointer's movement since the last
// frame in pixels × 0.1 (a 10-pixel move reads 1); "Mouse ScrollWheel" is the
// scroll of this frame (0.1 a wheel notch). Any other axis reads 0.
class Input : public WorldSystem {
 public:
  static constexpr float kMouseAxisScale = 0.1f;
  static constexpr int kMouseButtons = 8;  // buttons 0..7; others read as never pressed

  explicit Input(InputBackend* backend = nullptr) : backend_(backend) {}  // not owned

  void SetBackend(InputBackend* backend) { backend_ = backend; }
  InputBackend* backend() const { return backend_; }

  static Input* Find(World& world) { return world.GetSystem<Input>(); }
  static Input& Of(World& world);  // throws std::logic_error when the world has none

  void BeginFrame(World& world) override;
  // Applies one frame's reports; BeginFrame does this with the back end's.
  void Apply(const InputFrame& frame);

  bool GetKey(std::string_view key) const;      // held
  bool GetKeyDown(std::string_view key) const;  // went down this frame
  bool GetKeyUp(std::string_view key) const;    // went up this frame

  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }
  float GetAxis(std::string_view axis) const;

  int touchCount() const { return static_cast<int>(touches_.size()); }
  // index in [0, touchCount()); fingers keep the order in which they went down.
  const Touch& GetTouch(int index) const;

 private:
  struct KeyState {
    std::string key;  // lower case
    bool held = false;
    bool down = false;     // this frame
    bool up = false;       // this frame
    bool waiting = false;  // this frame: a change was held back, so every later one waits too
  };
  // A finger that changed this frame, or has reports waiting for the next.
  struct FingerNews {
    int fingerId;
    bool changed;  // began or ended this frame
    bool waiting;  // a report was held back, so every later one waits too
  };
  const KeyState* FindKey(std::string_view key) const;
  KeyState& KeyFor(std::string_view key);
  void ApplyKey(const InputFrame::KeyChange& change);
  void ApplyButton(const InputFrame::ButtonChange& change);
  void ApplyTouch(const InputFrame::TouchReport& report);
  FingerNews& NewsFor(int fingerId);

  InputBackend* backend_ = nullptr;
  InputFrame scratch_;
  InputFrame waiting_;          // changes held back for the next frame, in the order they happened
  InputFrame carried_;          // last frame's held-back changes while they are applied
  std::vector<KeyState> keys_;  // every key seen so far; few, so a linear search
  bool buttonHeld_[kMouseButtons] = {};
  bool buttonDown_[kMouseButtons] = {};
  bool buttonUp_[kMouseButtons] = {};
  bool buttonWaiting_[kMouseButtons] = {};  // as KeyState::waiting
  Vec2 mousePosition_;
  Vec2 mouseDelta_;  // pixels since the last frame
  float wheel_ = 0;
  std::vector<Touch> touches_;
  std::vector<FingerNews> fingerNews_;  // this frame's; few fingers, so a linear search
};

}  // namespace lh
