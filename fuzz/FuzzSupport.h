#pragma once

// What the fuzz targets share: a scratch folder per process, a log that stays
// quiet, and the check that turns a broken promise into a crash the fuzzer
// (or the replay test) reports.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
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
// processes, so each gets its own; the folders of processes that died without
// exiting normally (a crash the fuzzer found, a kill) are swept away by the
// next process that makes its own.
inline constexpr std::string_view kScratchPrefix = "linehold-fuzz-";

inline std::filesystem::path ScratchBase() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                        : std::filesystem::temp_directory_path();
}

// Removes the scratch folders of processes that are gone.
inline void SweepDeadScratch(const std::filesystem::path& base) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kScratchPrefix)) continue;
    const std::string digits = name.substr(kScratchPrefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

inline void RemoveScratch();

inline const std::filesystem::path& ScratchRoot() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path base = ScratchBase();
    SweepDeadScratch(base);
    std::error_code ec;
    std::filesystem::path dir = base / (std::string(kScratchPrefix) + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
  }();
  // Registered once `root` is whole: exit handlers and static objects are
  // undone in the reverse order of their completion, so the clean-up runs
  // while `root` still holds the path. (Registered inside root's initializer,
  // it ran after root was gone and removed nothing.)
  static const bool cleanup = (std::atexit(RemoveScratch), true);
  (void)cleanup;
  return root;
}

inline void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchRoot(), ignored);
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
