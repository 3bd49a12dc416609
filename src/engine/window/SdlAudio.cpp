/*
 * Plays the world's audio sources by synthesizing their clips into samples and queueing mixed
 * sound on an SDL device. Open must succeed before Update does anything; until then the game runs
 * silent. Each Update first matches voices to the sources now playing, then tops the device queue
 * up by what has been consumed. Samples are made once per clip and cached, and each voice keeps
 * its own read position in them.
 */
#include "engine/window/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/AudioSystem.h"

namespace lh {
namespace {

// A larger value delays new sounds and volume changes; a smaller one risks gaps when a frame takes
// long.
constexpr float kAhead = 0.06f;  // seconds of sound kept queued on the device

float Wave(Waveform w, float phase, std::uint32_t& noise) {
  // Keeps the fraction of the cycle: phase 2.25 gives 0.25, where the square is 1 and the triangle
  // crosses 0.
  const float f = phase - std::floor(phase);
  switch (w) {
    case Waveform::Sine:
      return std::sin(2 * std::numbers::pi_v<float> * f);
    case Waveform::Square:
      return f < 0.5f ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return f < 0.5f ? 4 * f - 1 : 3 - 4 * f;
    case Waveform::Saw:
      return 2 * f - 1;
    case Waveform::Noise:
      noise = noise * 1664525u + 1013904223u;
      // The upper 24 bits divided by 2^23 span 0 to just under 2, so the result lies from -1 to
      // just under 1. The state advances by unsigned wraparound.
      return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  return 0;
}

// False on a machine with no sound card and no sound server (a build
// machine, a container), where the game stays silent instead of letting the
// drivers complain on stderr. A browser always has Web Audio; the page starts
// it at the first touch or key, as browsers ask.
bool SoundPossible() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  // The error code overloads report a failed lookup as false instead of throwing.
  std::error_code ec;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool server = std::getenv("PULSE_SERVER") ||
                      (runtime && (std::filesystem::exists(std::filesystem::path(runtime) / "pulse", ec) ||
                                   std::filesystem::exists(std::filesystem::path(runtime) / "pipewire-0", ec)));
  return std::getenv("SDL_AUDIODRIVER") || server || std::filesystem::exists("/dev/snd", ec);
#endif
}

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open() {
  if (!SoundPossible()) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  // With no allowed changes, SDL converts to the hardware's format itself, so the rest can count
  // on mono 16-bit samples at kRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    // Balances the successful init above; Close does the same for an opened device.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens devices paused.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device_ = 0;
}

std::vector<float> SdlAudio::Synthesize(const AudioClip& clip) {
  const int count = std::max(0, static_cast<int>(clip.length * kRate));
  std::vector<float> samples(static_cast<std::size_t>(count));
  double phase = 0;
  // A fixed start value makes a noise clip come out the same each time it is synthesized.
  std::uint32_t noise = 12345;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float freq = clip.FrequencyAt(t);
    if (clip.vibratoRate > 0)
      freq *= 1 + clip.vibratoDepth * std::sin(2 * std::numbers::pi_v<float> * clip.vibratoRate * t);
    // Adding up cycles step by step keeps the wave continuous while the pitch slides; computing
    // frequency times time would make it jump.
    phase += static_cast<double>(freq) / kRate;
    samples[static_cast<std::size_t>(i)] =
        clip.volume * clip.Envelope(t) * Wave(clip.waveform, static_cast<float>(phase), noise);
  }
  return samples;
}

const std::vector<float>& SdlAudio::SamplesOf(const AudioClip& clip) {
  auto it = cache_.find(&clip);
  if (it == cache_.end()) it = cache_.emplace(&clip, Synthesize(clip)).first;
  return it->second;
}

void SdlAudio::Update(const World& world) {
  if (device_ == 0) return;
  const AudioSystem* system = world.GetSystem<AudioSystem>();
  const float master = system ? system->masterVolume() : 1.0f;

  for (Voice& v : voices_) v.seen = false;
  world.FindObjectsOfType(sources_);
  for (const AudioSource* source : sources_) {
    const AudioClip* clip = source->playingClip();
    if (!clip) continue;
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; });
    // A changed play count means the source was started again, so its voice is replaced and reads
    // from the beginning.
    if (it == voices_.end() || it->playCount != source->playCount()) {
      if (it != voices_.end()) voices_.erase(it);
      voices_.push_back({source, &SamplesOf(*clip), 0, source->playCount(), source->loop, source->volume, true});
    } else {
      it->seen = true;
      it->volume = source->volume;
      it->loop = source->loop;
    }
  }
  // a source that stopped (or was destroyed) silences its voice
  std::erase_if(voices_, [](const Voice& v) { return !v.seen; });

  const std::uint32_t queuedBytes = SDL_GetQueuedAudioSize(device_);
  const int queued = static_cast<int>(queuedBytes / sizeof(std::int16_t));
  // With 0.02 seconds still queued, 0.04 seconds are added. A full queue leaves the voice
  // positions untouched.
  const int need = static_cast<int>(kAhead * kRate) - queued;
  if (need <= 0) return;
  mix_.assign(static_cast<std::size_t>(need), 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    if (s.empty()) continue;
    for (int i = 0; i < need; ++i) {
      if (v.position >= s.size()) {
        // A finished one-shot adds nothing more, leaving silence in the rest of the block; a loop
        // wraps within the same block without a gap.
        if (!v.loop) break;
        v.position = 0;
      }
      mix_[static_cast<std::size_t>(i)] += s[v.position++] * v.volume;
    }
  }
  out_.resize(mix_.size());
  for (std::size_t i = 0; i < mix_.size(); ++i) {
    // Voices are summed and may exceed full scale: 0.8 and 0.7 at master 1 give 1.5, which is held
    // to 1 and becomes 32000, inside the 16-bit range.
    const float x = std::clamp(mix_[i] * master, -1.0f, 1.0f);
    out_[i] = static_cast<std::int16_t>(x * 32000.0f);
  }
  SDL_QueueAudio(device_, out_.data(), static_cast<std::uint32_t>(out_.size() * sizeof(std::int16_t)));
}

}  // namespace lh
