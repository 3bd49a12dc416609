#pragma once

#include <string_view>

#include "engine/input/Input.h"

namespace lh {

// A back end that a test fills by hand: whatever it is told before a frame
// arrives at the next Poll, then it starts empty again.
class ManualInput : public InputBackend {
 public:
  void Poll(int frame, InputFrame& out) override;

  void Key(std::string_view key, bool down) { next_.keys.push_back({std::string(key), down}); }
  void MouseButton(int button, bool down) { next_.mouseButtons.push_back({button, down}); }
  void MoveMouse(Vec2 position) { next_.mousePosition = position; }
  void Wheel(float amount) { next_.wheel += amount; }
  void TouchAt(int fingerId, TouchPhase phase, Vec2 position) { next_.touches.push_back({fingerId, phase, position}); }

  InputFrame& next() { return next_; }

 private:
  InputFrame next_;
};

}  // namespace lh
