// What the game sounds like, heard through the binary: a headless run writes
// the mixer's output (--audio-out), and the tests listen to it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/BinaryRun.h"
#include "support/SoundFile.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using lh::test::kBinary;
using lh::test::kSource;
using lh::test::Quote;
using lh::test::ReadFile;
using lh::test::ReadSound;
using lh::test::Rms;

class AudioOut : public ::testing::Test {
 protected:
  void SetUp() override { dir = lh::test::FreshTestFolder("lh_audio_out"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  struct Heard {
    int status = -1;
    std::string err;
    std::vector<float> sound;
  };

  // `frames` frames of `scene` from a data folder whose stored settings are
  // `prefs` (none stored when null).
  Heard Listen(const std::string& scene, int frames, const json& prefs, const std::string& tag) {
    const fs::path data = dir / (tag + ".data");
    fs::create_directories(data);
    if (!prefs.is_null()) std::ofstream(data / "prefs.json") << prefs.dump();
    const fs::path wav = dir / (tag + ".wav");
    const std::string command = Quote(kBinary.string()) + " --headless --scene " + Quote(scene) + " --frames " +
                                std::to_string(frames) + " --data-dir " + Quote(data.string()) + " --assets " +
                                Quote((kSource / "assets").string()) + " --audio-out " + Quote(wav.string()) +
                                " >/dev/null 2>" + Quote((dir / (tag + ".err")).string());
    const int raw = std::system(command.c_str());
    Heard h;
    h.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    h.err = ReadFile(dir / (tag + ".err"));
    h.sound = ReadSound(wav);
    return h;
  }

  fs::path dir;
};

// Every scene a player reaches has music from its first second, loud enough
// to hear and never clipped; a stored volume scales it (0 is silence).
TEST_F(AudioOut, EveryScenePlaysItsMusicAtTheStoredVolume) {
  constexpr int kFrames = 180;  // 3 s
  for (const std::string scene : {"Menu", "Defence", "Meadow", "Dunes", "Glacier", "End screen"}) {
    SCOPED_TRACE(scene);
    const Heard full = Listen(scene, kFrames, json{{"volume", 1.0}}, scene + "_full");
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(full.sound.size(), static_cast<std::size_t>(kFrames * lh::test::kSamplesPerFrame));
    const double rms = Rms(full.sound, lh::test::kSoundRate);
    EXPECT_GT(rms, 0.03);
    EXPECT_LT(rms, 0.4);
    const auto [low, high] = std::minmax_element(full.sound.begin(), full.sound.end());
    EXPECT_GT(*low, -0.99f);
    EXPECT_LT(*high, 0.99f);
    // every half second of it sounds: no silent gap in the first loop
    for (std::size_t at = lh::test::kSoundRate / 2; at + lh::test::kSoundRate / 2 <= full.sound.size();
         at += lh::test::kSoundRate / 2)
      EXPECT_GT(Rms(full.sound, at, at + lh::test::kSoundRate / 2), 0.01) << "at " << at;

    const Heard half = Listen(scene, kFrames, json{{"volume", 0.5}}, scene + "_half");
    ASSERT_EQ(half.status, 0) << half.err;
    EXPECT_NEAR(Rms(half.sound, lh::test::kSoundRate), rms * 0.5, rms * 0.02);
    const Heard none = Listen(scene, kFrames, json{{"volume", 0.0}}, scene + "_none");
    ASSERT_EQ(none.status, 0) << none.err;
    ASSERT_FALSE(none.sound.empty());
    EXPECT_EQ(Rms(none.sound), 0);
  }
}

TEST_F(AudioOut, AFileThatCannotBeWrittenIsABadCommandLine) {
  const std::string command = Quote(kBinary.string()) + " --headless --frames 1 --audio-out " +
                              Quote((dir / "no/such/folder/out.wav").string()) + " >/dev/null 2>" +
                              Quote((dir / "err").string());
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  EXPECT_NE(ReadFile(dir / "err").find("out.wav: cannot open the sound for writing"), std::string::npos)
      << ReadFile(dir / "err");
}

}  // namespace
