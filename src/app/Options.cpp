/*
 * Turns argv into an Options value with CLI11. Each flag is bound to a field before parsing, so
 * the parse itself fills the struct and runs the per-flag checks. Rules that CLI11 cannot apply to
 * one flag alone, or that need a string split in two, run after it inside the same try block. Both
 * kinds of failure therefore reach the same handler and come out as one line with status 2.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace app {
namespace {

// CLI11 reports a missing file as a multi-line message; we want one line.
std::string OneLine(std::string text) {
  // Inner line breaks become spaces and trailing ones are trimmed, so "a\nb\n" gives "a b".
  for (char& c : text)
    if (c == '\n') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Digits only: a count of frames or a seed, 0 or more.
CLI::Validator WholeNumber() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // The 18-digit cap keeps the value below 2^63, so a seed fits its 64-bit field. A sign, a
        // space or a decimal point is refused.
        const bool digits =
            !value.empty() && value.size() <= 18 && value.find_first_not_of("0123456789") == std::string::npos;
        // To CLI11 an empty string means the value is accepted; other text is the error message.
        return digits ? std::string() : "expected a whole number, 0 or more, not \"" + value + "\"";
      },
      "N");
}

}  // namespace

Options ParseOptions(int argc, char** argv, std::optional<int>& exitStatus) {
  // CLI11 keeps references into o, and a flag that is not given leaves its field at the default
  // from Options.h.
  Options o;
  CLI::App cli{"Linehold: a 3D strategy game. Without flags it opens a window at the first scene."};
  cli.set_help_flag("-h,--help", "Print this help and exit");
  cli.add_flag("--headless", o.headless, "No window, GL or audio device; deterministic clocks and seed");
  cli.add_option("--scene", o.scene, "Start in this scene (a name from the scene list)");
  cli.add_option("--frames", o.frames, "Exit with status 0 after N frames (0: load the scene, run no frame)")
      ->check(WholeNumber());
  cli.add_option("--dt", o.dt, "Frame time of a headless run in seconds (default 1/60)")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            char* end = nullptr;
            const double dt = std::strtod(value.c_str(), &end);
            // strtod stops at the first character it cannot read, so "1/60" leaves end at the
            // slash and is refused. The range test is negated so that NaN, which fails every
            // comparison, is refused too.
            if (value.empty() || *end != '\0' || !(dt >= 1e-4 && dt <= 1.0))
              return "expected seconds from 0.0001 to 1, not \"" + value + "\"";
            return {};
          },
          "S"));
  cli.add_option("--seed", o.seed, "Random seed (default 1)")->check(WholeNumber());
  // Holds the raw text until the parse is over, because one flag fills two fields.
  std::string size;
  cli.add_option("--size", size, "Screen size WxH, also headless (default 1280x720)");
  cli.add_option("--input", o.inputFile, "Scripted input, JSON Lines")->check(CLI::ExistingFile);
  cli.add_option("--trace", o.traceFile, "Write observable events to FILE, JSON Lines");
  cli.add_option("--dump-state", o.dumpStateFile, "Write the scene as JSON to FILE at exit");
  cli.add_option("--data-dir", o.dataDir, "Where the stored settings live (default: the per-user data folder)");
  cli.add_option("--assets", o.assetsDir, "The assets folder to load")->check(CLI::ExistingDirectory);
  cli.add_option("--screenshot", o.screenshotFile, "PNG of the last frame (needs a window: not with --headless)");
  cli.add_option("--frame-stats", o.frameStatsFile,
                 "Write each frame's real times (interval, step, draw, swap; ms) to FILE as CSV at exit");
  cli.add_option("--audio-out", o.audioOutFile,
                 "Write what the game sounds like (the mixer's output, mono 16-bit 44.1 kHz) to FILE as WAV at exit");
  cli.add_option("--startup-stats", o.startupStatsFile,
                 "Write where the start-up went, stage by stage up to the first frame's swap (ms), to FILE as CSV");
  cli.add_option("--density", o.density,
                 "Device pixels per density-independent pixel, 0.5 to 8 (default: the display's; 1 headless)")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            char* end = nullptr;
            const double d = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(d >= 0.5 && d <= 8.0))
              return "expected a density from 0.5 to 8, not \"" + value + "\"";
            return {};
          },
          "D"));
  cli.add_flag("--touch", o.touch, "Play as on a touch screen: scenes show their touch controls");
  cli.add_flag("--step-by-step-search", o.stepByStepSearch,
               "Placement units search their targets pass by pass, as written (slow; same choices)");
  cli.add_flag("--check-assets", o.checkAssets, "Load and validate every asset, report, exit 0 or 1");
  try {
    cli.parse(argc, argv);
    if (!size.empty()) {
      static const std::regex pattern(R"((\d{1,5})x(\d{1,5}))");
      std::smatch m;
      // The whole string must match, so "1280x720p" is refused. Five digits at most keep stoi from
      // overflowing; 99999 gets this far and fails the range test below.
      if (!std::regex_match(size, m, pattern)) throw CLI::ValidationError("--size", "expected WxH, e.g. 1280x720");
      o.width = std::stoi(m[1]);
      o.height = std::stoi(m[2]);
      if (o.width < 16 || o.height < 16 || o.width > 16384 || o.height > 16384)
        throw CLI::ValidationError("--size", "each side must be between 16 and 16384 pixels");
    }
    // Tested after the parse, since the two flags may come in either order.
    if (o.headless && !o.screenshotFile.empty())
      throw CLI::ValidationError("--screenshot", "needs a window; it cannot be used with --headless");
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to come first or --help would end
    // with status 2.
    std::fputs(cli.help().c_str(), stdout);
    std::fputs("\nThe input, trace and dump formats are described in docs/harness.md.\n", stdout);
    exitStatus = 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "linehold: %s (try --help)\n", OneLine(e.what()).c_str());
    exitStatus = 2;
  }
  // After an error o may be partly filled, for example with the refused width and height of "8x8",
  // so callers must look at exitStatus before using it.
  return o;
}

}  // namespace app
