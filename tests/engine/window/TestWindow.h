// A fixed-size window with a GL context for the frame tests: under Xvfb when
// there is a display, else SDL's offscreen driver (Mesa EGL), whose frames are
// pixel-identical to Xvfb's.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/window/SdlWindow.h"

namespace lh::test {

// Opens `window` at width × height; empty when it worked, else why not (the
// test then skips: a machine with no GL at all).
inline std::string OpenTestWindow(sdl::SdlWindow& window, int width, int height) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  sdl::WindowOptions options;
  options.width = width;
  options.height = height;
  options.resizable = false;
  std::string error;
  if (!window.Open(options, error)) return error.empty() ? "cannot open a window" : error;
  return {};
}

}  // namespace lh::test
