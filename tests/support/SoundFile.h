// Reading what a run of the binary sounded like (--audio-out): the WAV file's
// samples, and the measures the sound tests compare.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

namespace lh::test {

inline constexpr int kSoundRate = 44100;
inline constexpr int kSamplesPerFrame = kSoundRate / 60;  // at the harness's default frame time

// The samples of a mono 16-bit WAV file as written by --audio-out, in
// [-1, 1]; empty when the file is missing or not such a file.
inline std::vector<float> ReadSound(const std::filesystem::path& file) {
  const std::string bytes = ReadFile(file);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
      bytes.compare(36, 4, "data") != 0)
    return {};
  std::vector<float> out((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::int16_t s;
    std::memcpy(&s, bytes.data() + 44 + 2 * i, 2);
    out[i] = static_cast<float>(s) / 32767.0f;
  }
  return out;
}

// Root mean square of samples [from, to).
inline double Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (to <= from) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// The first sample of frame `frame` (the world's frame count; frame 1 is the first).
inline std::size_t FrameStart(long frame) { return static_cast<std::size_t>(std::max(0L, frame - 1)) * kSamplesPerFrame; }

}  // namespace lh::test
