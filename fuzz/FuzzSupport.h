#pragma once

// What the fuzz targets share: a scratch folder per process, a log that stays
// quiet, and the check that turns a broken promise into a crash the fuzzer
// (or the replay test) reports.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace lh::fuzz {

// A folder of this process only, under /dev/shm when there is one (the
// targets write files on every input; memory is much faster than a disk),
// removed when the process exits normally. libFuzzer's workers are separate
// processes, so each gets its own.
inline const std::filesystem::path& ScratchRoot() {
  static const std::filesystem::path root = [] {
    std::error_code ec;
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                      : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("linehold-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchRoot(), ignored);
    });
    return dir;
  }();
  return root;
}

// Every input logs its own errors by design; the fuzzer's output should show
// only faults. One sink for the whole run turns the stderr fallback off.
inline void SilenceLog() {
  static const int token = Log::AddSink([](LogLevel, std::string_view) {});
  (void)token;
}

// A promise of the code under test that the input broke: says which and aborts,
// so libFuzzer saves the input and the replay test fails on it.
inline void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// With LINEHOLD_FUZZ_VERBOSE set, what the code under test said about an
// input (its errors), for reading what a replayed input does.
inline void Explain(std::string_view message) {
  static const bool verbose = std::getenv("LINEHOLD_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "  %.*s\n", static_cast<int>(message.size()), message.data());
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "the scratch folder takes a file");
}

}  // namespace lh::fuzz
