#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace lh::test {

// A world stepped by hand with a fixed frame time: build a scene in code,
// step frames, inspect it.
class TestWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit TestWorld(std::uint64_t seed = 1) : world(seed) {}

  void Step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }
  // Steps until the game clock has advanced by at least seconds.
  void StepSeconds(double seconds, float dt = kFrame) {
    double until = world.time().time + seconds;
    while (world.time().time + 1e-9 < until) world.Step(dt);
  }

  World world;
};

// A shared event log for lifecycle tests: components append "name:Hook".
struct CallLog {
  std::vector<std::string> entries;
  void Add(const std::string& who, const char* what) { entries.push_back(who + ":" + what); }
  void Clear() { entries.clear(); }
};

}  // namespace lh::test
