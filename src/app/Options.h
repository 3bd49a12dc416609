#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The command line of the linehold binary (see docs/harness.md).
struct Options {
  bool headless = false;
  std::string scene;           // empty: the first scene of the scene list
  std::optional<long> frames;  // exit with status 0 after this many frames
  float dt = 1.0f / 60.0f;     // frame time of a headless run, seconds (> 0)
  std::uint64_t seed = 1;
  int width = 1280, height = 720;  // --size WxH
  std::string inputFile;
  std::string traceFile;
  std::string dumpStateFile;
  std::string dataDir;    // empty: the per-user data folder
  std::string assetsDir;  // empty: beside the binary, else the source tree
  std::string screenshotFile;
  std::string frameStatsFile;  // --frame-stats: per-frame timings as CSV, written at exit
  std::string audioOutFile;    // --audio-out: the mixer's output as a WAV file, written at exit
  std::string startupStatsFile;  // --startup-stats: where the start-up to the first frame went, CSV
  std::optional<float> density;  // --density: device pixels per dp; unset: the display's (1 headless)
  bool touch = false;  // play as on a touch screen (the window also says so when SDL finds one)
  bool checkAssets = false;
  bool stepByStepSearch = false;  // placement units run the reference target search
};

// Parses argv. On --help prints the flag list and returns exit status 0 in
// exitStatus; on a bad command line prints one line to stderr and returns 2.
// Otherwise exitStatus stays empty.
Options ParseOptions(int argc, char** argv, std::optional<int>& exitStatus);

}  // namespace app
