/*
 * Checks that a PrefsSystem added to a world saves its store when a step ends and traces the
 * writes. The test owns the Prefs and hands it in, so a write through the system and one made
 * directly on the store meet in the same place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/prefs/PrefsSystem.h"
#include "support/TestWorld.h"

namespace lh {
namespace {

// The process id keeps test processes that run at once apart, and removing the file gives an empty
// start when the folder already exists.
std::filesystem::path TempFile(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("linehold-prefs-system-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / name;
  std::filesystem::remove(file);
  return file;
}

TEST(PrefsSystem, WritesOfAFrameReachDiskAtItsEndAndAreTraced) {
  auto file = TempFile("frame.json");
  Prefs prefs(file);
  test::TestWorld w;
  std::vector<std::string> events;
  w.world.SetTraceSink([&](std::string_view event, std::span<const TraceField> fields) {
    std::string line(event);
    // Field names alone are kept, so both writes give the same line whatever their values.
    for (const auto& [key, value] : fields) line += std::string(" ") + key;
    events.push_back(line);
  });
  PrefsSystem system(w.world, prefs);
  w.world.AddSystem(&system);

  PrefsSystem::Of(w.world).prefs().SetInt("level", 3);
  prefs.SetFloat("volume", 0.5f);
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before the frame ends";
  w.Step();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Prefs(file).GetInt("level"), 3);
  EXPECT_EQ(Prefs(file).GetFloat("volume"), 0.5f);
  EXPECT_EQ(events, (std::vector<std::string>{"prefs key value", "prefs key value"}));
  // The system is declared after the world and so destroyed before it; without this the world
  // would still hold a pointer to it.
  w.world.RemoveSystem(&system);
}

TEST(PrefsSystem, OfThrowsWithoutOne) {
  test::TestWorld w;
  EXPECT_THROW(PrefsSystem::Of(w.world), std::logic_error);
}

}  // namespace
}  // namespace lh
