#pragma once

#include <cstdint>

namespace lh {

// The clocks of the world, read by components. Scaled values stop when the
// time scale is 0; the real-time values never do. All in seconds.
struct Time {
  float deltaTime = 0;              // scaled frame time; the fixed step while fixed steps run
  float unscaledDeltaTime = 0;      // real frame time
  float fixedDeltaTime = 0.02f;     // the physics step, in game seconds
  double time = 0;                  // scaled seconds since the world started
  double timeSinceLevelLoad = 0;    // scaled seconds since the current scene was loaded
  double realtimeSinceStartup = 0;  // unscaled seconds since the world started
  float timeScale = 1;              // >= 0
  std::int64_t frameCount = 0;      // frames begun so far; the first frame is 1
  bool inFixedStep = false;         // true while FixedUpdate and the physics step run
};

}  // namespace lh
