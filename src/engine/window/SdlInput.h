#pragma once

#include "engine/input/Input.h"

namespace lh::sdl {

// Input from SDL events: keys, mouse buttons, motion, wheel, and touches from
// touch devices. On a desktop without touches the mouse stands in for the first
// finger: left button down, moves while held, up = began, moved (or stationary),
// ended. A quick click puts its down and up into one poll; both are reported in
// order, and Input reads the release a frame after the press. Window events are
// kept for the shell: a quit request and the new size.
class SdlInput : public InputBackend {
 public:
  explicit SdlInput(int windowHeight) : height_(windowHeight) {}

  void Poll(int frame, InputFrame& out) override;

  bool quitRequested() const { return quit_; }
  // True once after the window changed size; the size in pixels.
  bool TakeResize(int& width, int& height);
  void SetWindowSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // Drawable pixels per window unit (SdlWindow::PointScale): SDL gives the
  // mouse in window units, the game takes pixels of the drawable.
  void SetPointScale(float x, float y) {
    pointScaleX_ = x;
    pointScaleY_ = y;
  }

 private:
  Vec2 Pixels(int x, int y) const;  // a mouse position in window units as drawable pixels, y up

  int width_ = 1280;
  int height_ = 720;
  float pointScaleX_ = 1, pointScaleY_ = 1;
  bool quit_ = false;
  bool resized_ = false;
  bool mouseFingerDown_ = false;  // the mouse is standing in for finger 0
  bool realTouchSeen_ = false;    // a touch device spoke: stop translating the mouse
};

}  // namespace lh::sdl
