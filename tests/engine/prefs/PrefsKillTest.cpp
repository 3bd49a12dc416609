// A process that dies in the middle of saving its settings must leave the file
// whole: a child writes versions through the real store as fast as it can and
// is killed at a random moment, a few hundred times; each time the file must
// read back as the last version the child finished saving or the one after
// it, in full, and the interrupted write's temporary file must never be taken
// for the settings.
//
// A process that dies right after loading a damaged file must not lose what
// could be read from it: a child loads one and is killed at a random moment
// of its load or its first frame, a few hundred times; each time every key of
// the file must still be there, and the file as it was too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace lh {
namespace {
namespace fs = std::filesystem;

constexpr int kKills = 300;
constexpr int kKeys = 48;  // enough text that a kill often lands inside a write

std::string KeyName(int i) { return "setting-" + std::to_string(i); }

// Version g of the settings. Versions alternate in shape, so a file mixing
// two of them cannot pass for either: even ones hold ints, odd ones floats
// and one key more. Every version holds its number under "version".
std::vector<std::pair<std::string, Prefs::Value>> Version(int g) {
  std::vector<std::pair<std::string, Prefs::Value>> entries;
  for (int i = 0; i < kKeys; ++i) {
    if (g % 2 == 0)
      entries.emplace_back(KeyName(i), g * 100 + i);
    else
      entries.emplace_back(KeyName(i), static_cast<float>(g) + static_cast<float>(i) / 64.0f);
  }
  if (g % 2 != 0) entries.emplace_back("odd", g);
  entries.emplace_back("version", g);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

void Store(Prefs& prefs, int g) {
  prefs.DeleteAll();
  for (const auto& [key, value] : Version(g)) {
    if (const int* i = std::get_if<int>(&value))
      prefs.SetInt(key, *i);
    else
      prefs.SetFloat(key, std::get<float>(value));
  }
  prefs.Flush();
}

// Floats compare by their bits: the store promises exact round trips.
bool SameEntries(const std::vector<std::pair<std::string, Prefs::Value>>& a,
                 const std::vector<std::pair<std::string, Prefs::Value>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first || a[i].second.index() != b[i].second.index()) return false;
    if (const int* v = std::get_if<int>(&a[i].second)) {
      if (*v != std::get<int>(b[i].second)) return false;
    } else if (std::bit_cast<std::uint32_t>(std::get<float>(a[i].second)) !=
               std::bit_cast<std::uint32_t>(std::get<float>(b[i].second))) {
      return false;
    }
  }
  return true;
}

// The child: loads the settings, then saves one version after another and
// reports each finished save's number down the pipe. It never returns; the
// parent kills it (the alarm only stops a child whose parent went away).
[[noreturn]] void WriteUntilKilled(const fs::path& file, int first, int reportFd) {
  ::alarm(20);
  Prefs prefs(file);
  for (int g = first;; ++g) {
    Store(prefs, g);
    if (!prefs.IsPersistent() || ::write(reportFd, &g, sizeof g) != static_cast<ssize_t>(sizeof g)) ::_exit(3);
  }
}

// The last save the child reported as finished, or `none` when it finished none.
int LastReported(int readFd, int none) {
  int last = none;
  int g = 0;
  while (::read(readFd, &g, sizeof g) == static_cast<ssize_t>(sizeof g)) last = g;
  return last;
}

class PrefsKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "linehold-prefs-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "prefs.json";
    // A kill mid-write leaves a temporary file that the next load removes with
    // a note; that is expected here hundreds of times.
    sink = Log::AddSink([this](LogLevel level, std::string_view message) {
      if (level >= LogLevel::Warning) warnings.emplace_back(message);
    });
  }
  void TearDown() override {
    Log::RemoveSink(sink);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path dir;
  fs::path file;
  int sink = 0;
  std::vector<std::string> warnings;
};

TEST_F(PrefsKillTest, FileIsAlwaysTheLastFinishedSaveOrTheNextOneWhole) {
  // Kill moments scale with how long one save takes on this disk (a sync of
  // the file and one of the folder), so they land before, inside and between
  // writes on a slow disk and a fast one alike.
  std::vector<long> saveMicros;
  {
    Prefs prefs(file);
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      Store(prefs, 0);
      saveMicros.push_back(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }
    ASSERT_TRUE(prefs.IsPersistent());
  }
  std::sort(saveMicros.begin(), saveMicros.end());
  const long typicalSave = saveMicros[saveMicros.size() / 2];  // the median: one slow sync is no measure
  std::mt19937 rng(20240611);  // fixed: the same spread of kill moments on every run
  // At most 20 ms, so a few hundred kills take seconds even on a slow disk.
  std::uniform_int_distribution<long> delayMicros(0, std::min(3 * typicalSave + 200, 20000L));
  int onDisk = 0;          // the version the file held before this round
  int roundsAdvanced = 0;  // rounds after which the file held a newer version
  int tempLeft = 0;        // rounds whose kill left a temporary file behind
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      WriteUntilKilled(file, onDisk + 1, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped on its own: " << status;
    const int finished = LastReported(fds[0], onDisk);
    ::close(fds[0]);

    if (fs::exists(fs::path(file.string() + ".tmp"))) ++tempLeft;
    Prefs reread(file);
    const int version = reread.GetInt("version", -1);
    ASSERT_TRUE(version == finished || version == finished + 1)
        << "the file holds version " << version << " after save " << finished << " finished";
    ASSERT_TRUE(SameEntries(reread.Entries(), Version(version))) << "version " << version << " is not whole";
    ASSERT_TRUE(reread.IsPersistent());
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp"))) << "the interrupted write is cleared on load";
    if (version != onDisk) ++roundsAdvanced;
    onDisk = version;
  }
  // Nothing was ever refused or moved aside: no torn file was ever seen.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".damaged")));
  // The kills did land among the writes: were the child always killed before
  // its first save, the checks above would hold for a store that never writes.
  EXPECT_GT(roundsAdvanced, 0);
  RecordProperty("roundsAdvanced", roundsAdvanced);
  RecordProperty("temporaryFilesLeft", tempLeft);
}

// Round r's damaged settings file: kKeys ints that only this round holds,
// written with one of the faults a real file shows.
std::string DamagedFile(int round) {
  std::string good = "{\n";
  for (int i = 0; i < kKeys; ++i)
    good += "  \"" + KeyName(i) + "\": " + std::to_string(round * 100 + i) + (i + 1 < kKeys ? ",\n" : "\n");
  switch (round % 5) {
    case 0: return good;                                                 // the last brace lost
    case 1: return good.substr(0, good.size() - 1) + ",\n}\n";           // a comma after the last value
    case 2: return "// edited by hand\n" + good + "}\n";                // a comment
    case 3: return good + "}\n" + std::string(64, '\0');                // NUL bytes after the end
    default: {                                                          // UTF-16, no byte order mark
      std::string wide;
      for (char c : good + "}\n") wide += std::string{c, '\0'};
      return wide;
    }
  }
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The child: loads the damaged file, spends a first frame, flushes at its end
// as the engine does, and waits to be killed.
[[noreturn]] void LoadDamagedUntilKilled(const fs::path& file, long frameMicros) {
  ::alarm(20);
  Prefs prefs(file);
  std::this_thread::sleep_for(std::chrono::microseconds(frameMicros));
  prefs.Flush();
  for (;;) ::pause();
}

TEST_F(PrefsKillTest, NothingReadFromADamagedFileIsLostToAKillRightAfterLoadingIt) {
  // How long loading a damaged file takes here: its copy and the kept keys
  // are each written with two syncs.
  std::vector<long> loadMicros;
  for (int i = 0; i < 5; ++i) {
    const fs::path probe = dir / ("probe-" + std::to_string(i)) / "prefs.json";
    fs::create_directories(probe.parent_path());
    std::ofstream(probe, std::ios::binary) << DamagedFile(i);
    const auto start = std::chrono::steady_clock::now();
    Prefs prefs(probe);
    loadMicros.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(prefs.GetInt(KeyName(kKeys - 1)), i * 100 + kKeys - 1);
  }
  std::sort(loadMicros.begin(), loadMicros.end());
  const long typicalLoad = loadMicros[loadMicros.size() / 2];
  const long frameMicros = 4000;  // the first frame, whose end would save the kept keys
  std::mt19937 rng(20270105);
  std::uniform_int_distribution<long> delayMicros(0, std::min(2 * typicalLoad + frameMicros + 500, 20000L));
  int keysLost = 0;        // over all rounds: must stay 0
  int replacedByChild = 0;  // rounds in which the child had put the kept keys in place before it died
  int damagedAtKill = 0;    // rounds in which it died before that
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    for (const char* suffix : {"", ".damaged", ".damaged-2", ".last-good", ".tmp"}) fs::remove(file.string() + suffix);
    const std::string damaged = DamagedFile(round);
    std::ofstream(file, std::ios::binary) << damaged;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) LoadDamagedUntilKilled(file, frameMicros);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped on its own: " << status;

    ++(ReadAll(file) == damaged ? damagedAtKill : replacedByChild);
    Prefs reread(file);  // the next start
    int lost = 0;
    for (int i = 0; i < kKeys; ++i) lost += reread.GetInt(KeyName(i), -1) == round * 100 + i ? 0 : 1;
    EXPECT_EQ(lost, 0);
    keysLost += lost;
    EXPECT_TRUE(ReadAll(file.string() + ".damaged") == damaged || ReadAll(file.string() + ".damaged-2") == damaged)
        << "the file as it was is kept";
    EXPECT_TRUE(reread.IsPersistent());
  }
  EXPECT_EQ(keysLost, 0);
  // The kills fell on both sides of the moment the kept keys take the file's
  // place; were they all before it, the next start alone would do the work.
  EXPECT_GT(replacedByChild, 0);
  EXPECT_GT(damagedAtKill, 0);
  RecordProperty("replacedByChild", replacedByChild);
  RecordProperty("damagedAtKill", damagedAtKill);
}

}  // namespace
}  // namespace lh
