#include "engine/window/SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace lh {
namespace {

// A larger value delays new sounds and volume changes; a smaller one risks gaps when a frame takes
// long.
constexpr float kAhead = 0.06f;  // seconds of sound kept queued on the device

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

void SdlAudio::Update(const World& world) {
  if (device_ == 0) return;
  mixer_.Follow(world);
  const std::uint32_t queuedBytes = SDL_GetQueuedAudioSize(device_);
  const int queued = static_cast<int>(queuedBytes / sizeof(std::int16_t));
  const int need = static_cast<int>(kAhead * kRate) - queued;
  if (need <= 0) return;
  mix_.resize(static_cast<std::size_t>(need));
  mixer_.Mix(mix_);
  out_.resize(mix_.size());
  for (std::size_t i = 0; i < mix_.size(); ++i) out_[i] = static_cast<std::int16_t>(mix_[i] * 32000.0f);
  SDL_QueueAudio(device_, out_.data(), static_cast<std::uint32_t>(out_.size() * sizeof(std::int16_t)));
}

}  // namespace lh
