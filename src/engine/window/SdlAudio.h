#pragma once

#include <cstdint>
#include <vector>

#include "engine/fx/AudioMixer.h"

namespace lh {

class World;

// The sound device: every frame the mixer follows the world's sources on the
// main thread (no audio thread of ours) and its output is queued on the
// device a little ahead of time. Without a sound card Open fails and the game
// goes on silently.
class SdlAudio {
 public:
  static constexpr int kRate = AudioMixer::kRate;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open();  // false when there is no device; everything else then does nothing
  void Close();
  bool IsOpen() const { return device_ != 0; }

  void Update(const World& world);  // once a frame, after the world's step

 private:
  std::uint32_t device_ = 0;
  AudioMixer mixer_;
  std::vector<float> mix_;
  std::vector<std::int16_t> out_;
};

}  // namespace lh
