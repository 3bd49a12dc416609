#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace lh {

class World;
class AudioClip;
class AudioSource;

// The sound device and its mixer. Clips are synthesised once from their recipe
// into samples; every frame the audio sources that play are mixed on the main
// thread (no audio thread of ours) and queued on the device a little ahead of
// time. Without a sound card Open fails and the game goes on silently.
class SdlAudio {
 public:
  static constexpr int kRate = 44100;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open();  // false when there is no device; everything else then does nothing
  void Close();
  bool IsOpen() const { return device_ != 0; }

  void Update(const World& world);  // once a frame, after the world's step

  // The clip as mono samples in [-1, 1] at kRate; exposed for tests.
  static std::vector<float> Synthesize(const AudioClip& clip);

 private:
  struct Voice {
    const AudioSource* source;
    const std::vector<float>* samples;
    std::size_t position;
    int playCount;
    bool loop;
    float volume;
    bool seen;
  };

  const std::vector<float>& SamplesOf(const AudioClip& clip);

  std::uint32_t device_ = 0;
  std::map<const AudioClip*, std::vector<float>> cache_;
  std::vector<Voice> voices_;
  std::vector<AudioSource*> sources_;  // scratch
  std::vector<float> mix_;
  std::vector<std::int16_t> out_;
};

}  // namespace lh
