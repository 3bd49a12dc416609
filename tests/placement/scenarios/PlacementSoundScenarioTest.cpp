// What a placement level sounds like, heard through the binary's mixer
// output (--audio-out): a sound for placing, erasing, "Battle!", victory and
// defeat, each when it happens; the pause's silence that keeps the player's
// volume; troops and enemies that are heard running from the battle's start.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "placement/scenarios/PlacementScenarioKit.h"
#include "support/SoundFile.h"

namespace {

using namespace placement_scenario;
using lh::test::FrameStart;
using lh::test::ReadSound;
using lh::test::Rms;
using scenario::FindComponent;

using PlacementSound = PlacementScenario;

const fs::path kWinScript = scenario::kSource / "tests/scenarios/placement_level1_win.jsonl";
const fs::path kDefeatScript = scenario::kSource / "tests/scenarios/placement_level1_defeat.jsonl";
constexpr int kStartFrame = 80;  // the start click of both committed scripts

// The frame the end panel got `trigger` ("victory", "defeat"); 0 when never.
long EndFrame(const Outcome& r, const std::string& trigger) {
  for (const json& e : r.trace)
    if (e.at("event") == "animator" && e.value("path", "") == "Canvas/EndPanel" && e.at("parameter") == trigger)
      return e.at("frame").get<long>();
  return 0;
}

// Each sound of the level against a run in which only that sound is
// silenced (its source's volume 0 in a copy of the assets): the difference of
// the two mixes is that sound alone. It must be nothing before its moment and
// clearly there right after it.
TEST_F(PlacementSound, PlacingErasingBattleVictoryAndDefeatEachSoundWhenTheyHappen) {
  const std::vector<json> gridPlaceErase = {{{"frame", 60}, {"click", "Canvas/Buttons/GridButton"}},
                                            {{"frame", 90}, {"click", "Canvas/LeftPanel/Characters/3"}},
                                            {{"frame", 91}, {"click", "Canvas/GridView/Cells/10"}},
                                            {{"frame", 95}, {"click", "Canvas/GridView/Cells/10"}}};
  std::ofstream(dir / "grid.jsonl") << [&] {
    std::string text;
    for (const json& line : gridPlaceErase) text += line.dump() + "\n";
    return text;
  }();
  struct Case {
    std::string sound;     // the child of "Sounds" that plays it
    fs::path script;
    int frames;
    long at;               // the frame it happens; 0: the end panel's trigger of that name
    std::string trigger;
  };
  const Case cases[] = {
      {"Place", kWinScript, 100, 60, ""},
      {"Erase", dir / "grid.jsonl", 110, 95, ""},
      {"Battle", kWinScript, 100, kStartFrame, ""},
      {"Victory", kWinScript, 1000, 0, "victory"},
      {"Defeat", kDefeatScript, 1000, 0, "defeat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    // the copy: the same assets with this one sound at volume 0
    const fs::path copy = dir / ("assets_" + c.sound);
    fs::copy(kAssets, copy, fs::copy_options::recursive);
    const fs::path file = copy / "templates/placement/ui/Placement sounds.json";
    json sounds = json::parse(ReadFile(file));
    bool found = false;
    for (json& child : sounds.at("children"))
      if (child.at("name") == c.sound) {
        child["components"]["AudioSource"]["volume"] = 0;
        found = true;
      }
    ASSERT_TRUE(found);
    std::ofstream(file) << sounds.dump(2);

    extraArgs = {"--audio-out", (dir / (c.sound + "_all.wav")).string()};
    const Outcome all = PlayFile("Meadow", 0, c.script, c.frames, c.sound + "_all");
    extraArgs = {"--audio-out", (dir / (c.sound + "_without.wav")).string()};
    const Outcome without = PlayFile("Meadow", 0, c.script, c.frames, c.sound + "_without", copy);
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(without.status, 0) << without.err;
    const long at = c.at ? c.at : EndFrame(all, c.trigger);
    ASSERT_GT(at, 0) << "the battle never ended with " << c.trigger;

    const std::vector<float> a = ReadSound(dir / (c.sound + "_all.wav"));
    const std::vector<float> b = ReadSound(dir / (c.sound + "_without.wav"));
    ASSERT_EQ(a.size(), static_cast<std::size_t>(c.frames * lh::test::kSamplesPerFrame));
    ASSERT_EQ(a.size(), b.size());
    std::vector<float> alone(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) alone[i] = a[i] - b[i];
    EXPECT_EQ(Rms(alone, 0, FrameStart(at)), 0) << "heard before frame " << at;
    // within the first tenth of a second (a frame's delay at most)
    EXPECT_GT(Rms(alone, FrameStart(at), FrameStart(at) + lh::test::kSoundRate / 10), 0.02) << "not heard at " << at;
  }
}

// "Pause" silences the level; a speed chosen after it brings the sound back
// at the player's own volume, not at full volume.
TEST_F(PlacementSound, PauseSilencesAndResumingKeepsThePlayersVolume) {
  std::vector<json> script;
  std::istringstream lines(ReadFile(kWinScript));
  for (std::string line; std::getline(lines, line);) script.push_back(json::parse(line));
  script.push_back({{"frame", 150}, {"dropdown", "Canvas/Speed"}, {"value", 0}});
  script.push_back({{"frame", 200}, {"dropdown", "Canvas/Speed"}, {"value", 2}});
  const fs::path data = dir / "volume.data";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << json{{"level", 0}, {"volume", 0.3}}.dump();
  extraArgs = {"--audio-out", (dir / "volume.wav").string()};
  const Outcome r = Play("Meadow", -1, script, 260, "volume");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<float> s = ReadSound(dir / "volume.wav");
  ASSERT_EQ(s.size(), 260u * lh::test::kSamplesPerFrame);
  EXPECT_GT(Rms(s, FrameStart(100), FrameStart(150)), 0.01);
  EXPECT_EQ(Rms(s, FrameStart(152), FrameStart(200)), 0) << "paused";
  EXPECT_GT(Rms(s, FrameStart(202), FrameStart(260)), 0.01) << "resumed";
  EXPECT_FLOAT_EQ(r.dump.at("masterVolume").get<float>(), 0.3f);
  EXPECT_FALSE(r.dump.at("audioMuted").get<bool>());
}

// Every unit of both sides is heard running from the start of the battle,
// before any of them has reached an enemy: its source plays its run clip.
TEST_F(PlacementSound, UnitsAreHeardRunningFromTheBattlesStart) {
  const Outcome r = PlayFile("Meadow", 0, kWinScript, kStartFrame + 10, "running");
  ASSERT_EQ(r.status, 0) << r.err;
  int units = 0;
  for (const json& o : r.dump.at("objects")) {
    if (o.at("tag") != "Knight" && o.at("tag") != "Enemy") continue;
    SCOPED_TRACE(o.at("path").get<std::string>());
    ++units;
    const json* unit = FindComponent(o, "Unit");
    const json* source = FindComponent(o, "AudioSource");
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_NE(unit->at("fields").at("attackAudio"), unit->at("fields").at("runAudio"));
    EXPECT_EQ(source->at("fields").at("clip"), unit->at("fields").at("runAudio"));
    EXPECT_TRUE(source->at("state").at("isPlaying").get<bool>());
  }
  EXPECT_EQ(units, 6 + 3) << "six swordsmen against three raiders";
}

}  // namespace
