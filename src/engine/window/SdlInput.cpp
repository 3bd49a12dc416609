/*
 * Drains SDL's event queue into an InputFrame, turning key codes into lower-case names and mouse
 * and finger positions into drawable pixels with y up. Poll appends to the frame in the order the
 * events arrive and never clears it. Size changes update the stored size and point scale at once,
 * so later events in the same poll already use them. Quit and resize are only latched here, for
 * the caller to pick up after polling.
 */
#include "engine/window/SdlInput.h"

#include <SDL.h>

#include <cctype>
#include <string>

namespace lh::sdl {
namespace {

// "Left Shift" becomes "left shift"; a key SDL has no name for gives an empty string. The cast to
// unsigned char matters because tolower is undefined for negative values.
std::string KeyName(SDL_Keycode code) {
  std::string name = SDL_GetKeyName(code);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// SDL numbers the middle button 2 and the right one 3, so these two swap places; the rest shift
// down by one, as X1 from 4 to 3.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return sdlButton - 1;
  }
}

constexpr int kMouseFinger = 0;
constexpr int kFirstDeviceFinger = 1;  // device fingers get ids after the mouse's

}  // namespace

// height_ has to be in drawable pixels, like the scaled y. With height 1440 and scale 2, y = 100
// gives 1440 - 200 = 1240.
Vec2 SdlInput::Pixels(int x, int y) const {
  return {static_cast<float>(x) * pointScaleX_, static_cast<float>(height_) - static_cast<float>(y) * pointScaleY_};
}

// Several size changes between two calls merge into one, with the latest size; on false the
// arguments stay untouched.
bool SdlInput::TakeResize(int& width, int& height) {
  if (!resized_) return false;
  resized_ = false;
  width = width_;
  height = height_;
  return true;
}

void SdlInput::Poll(int /*frame*/, InputFrame& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
          if (window) {
            SDL_GL_GetDrawableSize(window, &width_, &height_);
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            // The check avoids dividing by a zero window size; the previous scale then stays.
            if (w > 0 && h > 0) SetPointScale(static_cast<float>(width_) / w, static_cast<float>(height_) / h);
          }
          resized_ = true;
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) out.keys.push_back({KeyName(e.key.keysym.sym), true});
        break;
      case SDL_KEYUP:
        out.keys.push_back({KeyName(e.key.keysym.sym), false});
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger already reported it
        const Vec2 p = Pixels(e.motion.x, e.motion.y);
        out.mousePosition = p;
        if (mouseFingerDown_) out.touches.push_back({kMouseFinger, TouchPhase::Moved, p});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const int button = ButtonIndex(e.button.button);
        const Vec2 p = Pixels(e.button.x, e.button.y);
        out.mousePosition = p;
        out.mouseButtons.push_back({button, down});
        if (button == 0 && !realTouchSeen_) {
          if (down && !mouseFingerDown_) {
            mouseFingerDown_ = true;
            out.touches.push_back({kMouseFinger, TouchPhase::Began, p});
          } else if (!down && mouseFingerDown_) {
            mouseFingerDown_ = false;
            out.touches.push_back({kMouseFinger, TouchPhase::Ended, p});
          }
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        // Adds up over the poll: three notches in one frame give 0.3.
        out.wheel += 0.1f * static_cast<float>(e.wheel.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        realTouchSeen_ = true;
        // SDL gives finger positions as 0 to 1 from the top left, so the point scale plays no
        // part: (0.25, 0.25) on 1280 by 720 is (320, 540).
        const Vec2 p(e.tfinger.x * static_cast<float>(width_), (1.0f - e.tfinger.y) * static_cast<float>(height_));
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        out.touches.push_back({kFirstDeviceFinger + static_cast<int>(e.tfinger.fingerId % 1000), phase, p});
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace lh::sdl
