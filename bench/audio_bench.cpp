// Costs of the game's sound: the first frame of a scene's music (the mixer
// renders a track only as far as it has been heard), a whole loop rendered at
// once for comparison, and a steady frame of the mix.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Modes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioMixer.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/MusicPlayer.h"
#include "engine/fx/MusicTrack.h"

namespace {

namespace fs = std::filesystem;

fs::path AssetsDir() {
  if (const char* dir = std::getenv("LINEHOLD_ASSETS")) return dir;
  return fs::path(__FILE__).parent_path().parent_path() / "assets";
}

const lh::TypeRegistry& Types() {
  static const lh::TypeRegistry registry = [] {
    lh::TypeRegistry r;
    app::RegisterAllTypes(r);
    return r;
  }();
  return registry;
}

const char* const kTracks[] = {"Menu theme", "Defence march", "Placement planning"};
constexpr int kFrame = lh::AudioMixer::kRate / 60;  // samples in a 60 Hz frame

lh::MusicTrack* LoadTrack(lh::AssetDatabase& assets, int index) {
  return assets.LoadResource<lh::MusicTrack>(kTracks[index]);
}

// A fresh mixer hears the first frame of a track: what a scene's first frame pays.
void BM_MusicFirstFrame(benchmark::State& state) {
  lh::AssetDatabase assets(AssetsDir(), Types());
  lh::MusicTrack* track = LoadTrack(assets, static_cast<int>(state.range(0)));
  lh::World world;
  lh::MusicPlayer* player = world.CreateObject("Music")->AddComponent<lh::MusicPlayer>();
  player->track.resource = track;
  player->Play();
  std::vector<float> out(kFrame);
  for (auto _ : state) {
    lh::AudioMixer mixer;
    mixer.Follow(world);
    mixer.Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(kTracks[state.range(0)]);
}
BENCHMARK(BM_MusicFirstFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One whole loop of a track rendered at once.
void BM_MusicWholeLoop(benchmark::State& state) {
  lh::AssetDatabase assets(AssetsDir(), Types());
  const lh::MusicTrack* track = LoadTrack(assets, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(lh::AudioMixer::Render(*track).data());
  state.SetLabel(kTracks[state.range(0)]);
}
BENCHMARK(BM_MusicWholeLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A steady frame: the march and 100 looping sources (a battle's footsteps)
// followed and mixed, once everything is rendered.
void BM_MixFrame(benchmark::State& state) {
  lh::AssetDatabase assets(AssetsDir(), Types());
  lh::World world;
  lh::MusicPlayer* player = world.CreateObject("Music")->AddComponent<lh::MusicPlayer>();
  player->track.resource = LoadTrack(assets, 1);
  player->Play();
  lh::AudioClip* steps = assets.LoadResource<lh::AudioClip>("Footsteps");
  for (int i = 0; i < 100; ++i) {
    lh::AudioSource* s = world.CreateObject("Unit")->AddComponent<lh::AudioSource>();
    s->clip.resource = steps;
    s->loop = true;
    s->Play();
  }
  lh::AudioMixer mixer;
  std::vector<float> out(kFrame);
  for (int i = 0; i < 60 * 30; ++i) {  // past the first loop
    mixer.Follow(world);
    mixer.Mix(out);
  }
  for (auto _ : state) {
    mixer.Follow(world);
    mixer.Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
