#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace lh {
namespace {
namespace fs = std::filesystem;

// Makes chosen file operations of a store fail with an errno, the way a file
// this user may not read, a read-only folder or a full disk would. Permission
// bits cannot do that when the tests run as root, as they do in CI. Rules can
// change while the store lives; every operation asked about is counted.
struct Faults {
  // One operation on one path fails with `error`, an errno value. Paths are compared as given, so
  // a rule must spell its path the way the store does.
  struct Rule {
    Prefs::FileOp op;
    fs::path path;
    int error;
  };
  Faults() = default;
  explicit Faults(std::vector<Rule> failing) : rules(std::move(failing)) {}

  std::vector<Rule> rules;
  // Holds the operations let through as well as those made to fail, in the order they were asked
  // about.
  std::vector<std::pair<Prefs::FileOp, fs::path>> asked;

  int Count(Prefs::FileOp op, const fs::path& path) const {
    return static_cast<int>(std::count(asked.begin(), asked.end(), std::pair(op, path)));
  }
  Prefs::FaultHook Hook() {
    // The hook keeps a pointer to this object, so a Faults must outlive the store that uses it and
    // must not move. The first matching rule decides; 0 lets the operation go ahead.
    return [this](Prefs::FileOp op, const fs::path& path) {
      asked.emplace_back(op, path);
      for (const Rule& r : rules)
        if (r.op == op && r.path == path) return r.error;
      return 0;
    };
  }
};

// A fresh folder per test, and every warning logged while the test runs.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "linehold-prefs-XXXXXX").string();
    // mkdtemp fills in the X's inside the string itself, so `pattern` names the real folder only
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "prefs.json";
    sink = Log::AddSink([this](LogLevel level, std::string_view message) {
      // Exactly Warning is collected; a message logged at another level does not count in the
      // tests' totals.
      if (level == LogLevel::Warning) warnings.emplace_back(message);
    });
  }

  void TearDown() override {
    // Goes first because the sink captures this fixture and must not be called once it is gone.
    Log::RemoveSink(sink);
    // Give back permissions a test took away so the folder can be removed.
    std::error_code ec;
    // The iterator steps into a folder on increment, after the loop body has given that folder its
    // permissions back, so its contents can be reached. The error_code forms keep clean-up from
    // throwing.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  static void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
  fs::path file;
  int sink = 0;
  std::vector<std::string> warnings;
};

TEST_F(PrefsTest, ValuesSurviveANewInstanceExactlyAndKeepTheirType) {
  struct Case {
    const char* key;
    // The literal picks the stored type: 0 is an int, 1.0f a float.
    Prefs::Value value;
  };
  const Case cases[] = {
      {"zero", 0},
      {"level", 12},
      {"negative", -7},
      {"intMax", std::numeric_limits<int>::max()},
      {"intMin", std::numeric_limits<int>::min()},
      {"tenth", 0.1f},
      {"one", 1.0f},  // a whole float must not come back as an int
      {"negativeFloat", -2.75f},
      {"negativeZero", -0.0f},
      {"third", 1.0f / 3.0f},
      {"large", 3.0e20f},
      {"floatMax", std::numeric_limits<float>::max()},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"odd \"key\"\n", 5},
  };
  {
    // The writing store lives in its own scope and is gone before the file is read back.
    Prefs prefs(file);
    for (const Case& c : cases) {
      if (const int* i = std::get_if<int>(&c.value))
        prefs.SetInt(c.key, *i);
      else
        prefs.SetFloat(c.key, std::get<float>(c.value));
    }
    prefs.Flush();
    EXPECT_TRUE(prefs.IsPersistent());
  }
  // Parsed apart from the store, so the number's form on disk is checked too and not just what the
  // store's own reader makes of it.
  const nlohmann::json json = nlohmann::json::parse(ReadText(file));
  Prefs reloaded(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(reloaded.HasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) {
      EXPECT_EQ(reloaded.GetInt(c.key, 99), *i);
      // Asking for the other type gives the fallback, not a conversion. No case holds 99, so the
      // fallback cannot be mistaken for a stored value.
      EXPECT_EQ(reloaded.GetFloat(c.key, 99.0f), 99.0f);
      EXPECT_TRUE(json.at(c.key).is_number_integer());
    } else {
      const float expected = std::get<float>(c.value);
      // Bits are compared because -0.0f == 0.0f is true and would hide a lost sign.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(reloaded.GetFloat(c.key, 99.0f)), std::bit_cast<std::uint32_t>(expected));
      EXPECT_EQ(reloaded.GetInt(c.key, 99), 99);
      EXPECT_TRUE(json.at(c.key).is_number_float());
    }
  }
  EXPECT_EQ(reloaded.Entries().size(), std::size(cases));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrefsTest, GetReadsFallbackForMissingKeyOrOtherType) {
  Prefs prefs(file);
  EXPECT_EQ(prefs.GetInt("missing"), 0);
  EXPECT_EQ(prefs.GetInt("missing", 4), 4);
  EXPECT_EQ(prefs.GetFloat("missing", 0.5f), 0.5f);
  EXPECT_FALSE(prefs.HasKey("missing"));

  prefs.SetFloat("volume", 1.0f);
  EXPECT_EQ(prefs.GetFloat("volume"), 1.0f);
  // 1.0f could be turned into the int 1 without loss, yet the answer is the fallback: the stored
  // type decides, not the value.
  EXPECT_EQ(prefs.GetInt("volume", 42), 42);
  prefs.SetInt("volume", 3);  // the type follows the last write
  EXPECT_EQ(prefs.GetInt("volume"), 3);
  EXPECT_EQ(prefs.GetFloat("volume", -1.0f), -1.0f);
  EXPECT_TRUE(prefs.HasKey("volume"));
}

TEST_F(PrefsTest, DeletesPersistAfterFlush) {
  {
    Prefs prefs(file);
    prefs.SetInt("level", 3);
    prefs.SetInt("level1", 1);
    prefs.SetFloat("volume", 0.5f);
    prefs.Flush();
    // A delete on its own has to count as a change, or this second flush would write nothing and
    // the key would return on reload.
    prefs.DeleteKey("level1");
    prefs.Flush();
  }
  {
    Prefs prefs(file);
    EXPECT_FALSE(prefs.HasKey("level1"));
    EXPECT_EQ(prefs.GetInt("level"), 3);
    prefs.DeleteAll();
    EXPECT_TRUE(prefs.Entries().empty());
    prefs.Flush();
  }
  Prefs prefs(file);
  EXPECT_TRUE(prefs.Entries().empty());
  // Deleting everything leaves a file without entries; it does not remove the file.
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(PrefsTest, FlushWritesOnceForManySetsAndOnlyWhenSomethingChanged) {
  Prefs prefs(file);
  int writes = 0;
  // The hook runs just before the rename that commits a write, so counting its calls counts the
  // writes that got that far.
  prefs.SetBeforeCommitHook([&] { ++writes; });
  prefs.Flush();
  EXPECT_EQ(writes, 0) << "nothing set yet";
  // Twenty sets land on five keys, which end at 15 to 19; together with the volume they must cost
  // one write.
  for (int i = 0; i < 20; ++i) prefs.SetInt("key" + std::to_string(i % 5), i);
  prefs.SetFloat("volume", 0.25f);
  prefs.Flush();
  EXPECT_EQ(writes, 1);
  prefs.Flush();
  EXPECT_EQ(writes, 1) << "no change since the last write";
  prefs.SetFloat("volume", 0.25f);
  prefs.DeleteKey("missing");
  prefs.Flush();
  EXPECT_EQ(writes, 1) << "same value, absent key: no change";
  // The volume goes from 0.25 to -0.0 to 0.0: two changes before one flush, so one more write.
  prefs.SetFloat("volume", -0.0f);
  prefs.SetFloat("volume", 0.0f);
  prefs.Flush();
  EXPECT_EQ(writes, 2);
  // The comparison with the stored value must include its type, or this int 0 would pass for the
  // float 0 already there and never be saved.
  prefs.SetInt("volume", 0);  // same number, other type
  prefs.Flush();
  EXPECT_EQ(writes, 3);
}

TEST_F(PrefsTest, CrashBeforeRenameKeepsTheLastCommittedValues) {
  Prefs prefs(file);
  prefs.SetInt("level", 1);
  prefs.SetFloat("volume", 0.5f);
  prefs.Flush();
  prefs.SetInt("level", 2);
  prefs.DeleteKey("volume");
  // Throwing here stops the flush after the temporary file is made but before it replaces the real
  // one, the moment at which a crash would leave both behind.
  prefs.SetBeforeCommitHook([] { throw std::runtime_error("power cut"); });
  EXPECT_THROW(prefs.Flush(), std::runtime_error);
  EXPECT_TRUE(fs::exists(fs::path(file.string() + ".tmp")));
  {
    // A second store on the same path while the first still lives. Loading it removes the
    // temporary file, so the first store has to create that file anew on its next flush.
    Prefs afterCrash(file);
    EXPECT_EQ(afterCrash.GetInt("level"), 1);
    EXPECT_EQ(afterCrash.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp"))) << "the interrupted write is cleared away";
  }
  // The interrupted store still holds its changes and commits them next time.
  prefs.SetBeforeCommitHook(nullptr);
  // No set comes before this flush: after the throw the changes are still pending. A failed file
  // operation differs, as the store then waits for the next change before it tries again.
  prefs.Flush();
  Prefs reloaded(file);
  EXPECT_EQ(reloaded.GetInt("level"), 2);
  EXPECT_FALSE(reloaded.HasKey("volume"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrefsTest, LeftoverTemporaryFileIsIgnoredAndRemoved) {
  WriteText(file, R"({"level": 4})");
  // This text is newer but torn. If the store read it, level would be 9 or a warning would appear.
  WriteText(file.string() + ".tmp", R"({"level": 9, "tor)");
  Prefs prefs(file);
  EXPECT_EQ(prefs.GetInt("level"), 4);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideWithAWarningAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Nothing here can be kept: the text is no JSON object, or its one value is bad. 4294967296 is
  // 2^32, too large for a 32-bit int. 3.41e38 fits a double but lies just above the largest float,
  // about 3.4028e38, so the range check has to be made against float.
  const Case cases[] = {
      {"empty file", ""},
      {"not JSON", "{\"level\": 3"},
      {"not an object", "[1, 2]"},
      {"string value", R"({"volume": "loud"})"},
      {"bool value", R"({"level": true})"},
      {"nested object", R"({"level": {"n": 1}})"},
      {"null value", R"({"volume": null})"},
      {"integer out of int range", R"({"level": 4294967296})"},
      {"float out of float range", R"({"volume": 1e300})"},
      {"float just past the largest float", R"({"volume": 3.41e38})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    // Frees the name for the next case; with it taken, the store would pick ".damaged-2" and the
    // checks below would look at the wrong file.
    fs::remove(file.string() + ".damaged");
    WriteText(file, c.text);
    Prefs prefs(file);
    EXPECT_TRUE(prefs.Entries().empty());
    // The file is moved, not copied, and loading alone puts no new one in its place.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadText(file.string() + ".damaged"), c.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(file.string() + ".damaged"), std::string::npos) << warnings[0];
    EXPECT_TRUE(prefs.IsPersistent());
  }
}

// One bad value costs the player that value only: every readable key is
// kept and written back, the file as it was is kept aside, and the warning
// names each bad key.
TEST_F(PrefsTest, BadValuesAreLeftOutAndEveryReadableKeyIsKept) {
  using Entries = std::vector<std::pair<std::string, Prefs::Value>>;
  struct Case {
    const char* name;
    std::string text;
    Entries kept;
    std::string warning;  // after "stored settings file <file> "; <aside> stands for the kept file
  };
  // In "several bad values" four of the five keys fail, each with its own reason, and 7 under "c"
  // stays. The message therefore says "values" for the bad ones and "1 readable setting" for the
  // rest, so both singular and plural wording are covered.
  const Case cases[] = {
      {"a string among numbers",
       R"({"level": "abc", "reached": 4, "volume": 0.5})",
       {{"reached", 4}, {"volume", 0.5f}},
       R"(holds a bad value under "level": not a number; kept it as <aside> and started with the 2 readable settings)"},
      {"several bad values",
       R"({"a": true, "b": 1e300, "c": 7, "d": 4294967296, "e": null})",
       {{"c", 7}},
       R"(holds bad values under "a": not a number; "b": number out of range; "d": integer out of range; "e": not )"
       R"(a number; kept it as <aside> and started with the 1 readable setting)"},
      {"a nested object beside a level",
       R"({"level": 3, "menu": {"volume": 1}})",
       {{"level", 3}},
       R"(holds a bad value under "menu": not a number; kept it as <aside> and started with the 1 readable setting)"},
  };
  const std::string aside = file.string() + ".damaged";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    fs::remove(aside);
    fs::remove(file);
    WriteText(file, c.text);
    {
      Prefs prefs(file);
      // Entries compare with their types, so 4 must come back as an int and 0.5 as a float.
      EXPECT_EQ(prefs.Entries(), c.kept);
      std::string expected = "stored settings file " + file.string() + " " + c.warning;
      // 7 is the length of "<aside>".
      expected.replace(expected.find("<aside>"), 7, aside);
      EXPECT_EQ(warnings, std::vector<std::string>{expected});
      EXPECT_EQ(ReadText(aside), c.text);
      EXPECT_TRUE(prefs.IsPersistent());
      // The recovery itself counts as a change, so this flush writes the kept values although
      // nothing was set. Without that write the path would stay empty and the readable settings
      // would be lost to the next run.
      prefs.Flush();  // the end of the first frame: nothing was set
    }
    // Opening the file again finds clean text, so the count below stays at one warning.
    EXPECT_EQ(Prefs(file).Entries(), c.kept);
    EXPECT_EQ(warnings.size(), 1u);
  }
}

// The settings file a player has after a few levels, as the store writes it.
const std::string kStored =
    "{\n"
    "  \"ambientLight\": 0.5,\n"
    "  \"level\": 7,\n"
    "  \"level6\": 1,\n"
    "  \"volume\": 0.75\n"
    "}\n";

std::string Utf16(const std::string& text, bool littleEndian) {
  std::string out;
  for (char c : text) {
    out += littleEndian ? c : '\0';
    out += littleEndian ? '\0' : c;
  }
  return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("no \"" + from + "\" in the text");
  return text.replace(at, from.size(), to);
}

// One syntax fault costs the player only what it really destroyed: every key
// and number that can still be read is kept and written back at once, the
// file as it was is kept aside, and the warning names what was lost. This
// table is the one in docs/reliability.md.
TEST_F(PrefsTest, ADamagedFileKeepsEveryKeyThatCanStillBeRead) {
  using Entries = std::vector<std::pair<std::string, Prefs::Value>>;
  const Entries all = {{"ambientLight", 0.5f}, {"level", 7}, {"level6", 1}, {"volume", 0.75f}};
  struct Case {
    const char* name;
    std::string text;
    Entries kept;
    std::string warning;  // after "stored settings file <file> "; <aside> stands for the kept file
  };
  const std::string keptAll = "; kept it as <aside> and started with the 4 readable settings";
  const std::string kept3 = "; kept it as <aside> and started with the 3 readable settings";
  const Entries noVolume = {{"ambientLight", 0.5f}, {"level", 7}, {"level6", 1}};
  const Entries noLight = {{"level", 7}, {"level6", 1}, {"volume", 0.75f}};
  const Entries noLevel6 = {{"ambientLight", 0.5f}, {"level", 7}, {"volume", 0.75f}};
  const Case cases[] = {
      {"the last brace missing", Replaced(kStored, "}\n", ""), all,
       "is not valid JSON (line 6, column 1: unexpected end of the text)" + keptAll},
      {"the first brace missing", kStored.substr(2), all,
       "is not valid JSON (line 1, column 17: unexpected ':')" + keptAll},
      {"a comma after the last value", Replaced(kStored, "0.75\n", "0.75,\n"), all,
       "is not valid JSON (line 6, column 1: unexpected '}')" + keptAll},
      {"a comma missing between two values", Replaced(kStored, "7,\n", "7\n"), all,
       "is not valid JSON (line 4, column 3: unexpected string)" + keptAll},
      {"a // comment", Replaced(kStored, "  \"level6\"", "  // unlocked\n  \"level6\""), all,
       "is not valid JSON (line 4, column 3: unexpected character '/')" + keptAll},
      {"a /* */ comment", Replaced(kStored, "7,", "7, /* reached\n on Sunday */"), all,
       "is not valid JSON (line 3, column 15: unexpected character '/')" + keptAll},
      {"a bare NaN", Replaced(kStored, "0.5", "NaN"), noLight,
       "is not valid JSON (line 2, column 19: invalid word; JSON has true, false and null, and strings in double "
       "quotes)" +
           kept3 + "; lost \"ambientLight\" (not a number)"},
      {"a bare -Infinity", Replaced(kStored, "0.75", "-Infinity"), noVolume,
       "is not valid JSON (line 5, column 13: invalid number)" + kept3 + "; lost \"volume\" (not a number)"},
      {"a number past double range", Replaced(kStored, "0.75", "1e999"), noVolume,
       "is not valid JSON (line 5, column 13: number out of range)" + kept3 + "; lost \"volume\" (number out of range)"},
      {"UTF-16 little-endian with a byte order mark", "\xFF\xFE" + Utf16(kStored, true), all,
       "is not valid JSON (line 1, column 4: a NUL byte (this is not JSON text))" + keptAll},
      {"UTF-16 big-endian with a byte order mark", "\xFE\xFF" + Utf16(kStored, false), all,
       "is not valid JSON (line 1, column 3: a NUL byte (this is not JSON text))" + keptAll},
      {"UTF-16 little-endian without a mark", Utf16(kStored, true), all,
       "is not valid JSON (line 1, column 2: a NUL byte (this is not JSON text))" + keptAll},
      {"UTF-16 big-endian without a mark", Utf16(kStored, false), all,
       "is not valid JSON (line 1, column 1: a NUL byte (this is not JSON text))" + keptAll},
      {"an invalid UTF-8 byte between two values", Replaced(kStored, "  \"level6\"", "\xFF \"level6\""), all,
       "is not valid JSON (line 4, column 1: unexpected byte 0xFF)" + keptAll +
           "; skipped unreadable text at line 4"},
      {"an invalid UTF-8 byte in a key", Replaced(kStored, "level6", "lev\xFF" "el6"), noLevel6,
       "is not valid JSON (line 4, column 7: ill-formed UTF-8 in a string)" + kept3 +
           "; lost \"lev\\xFFel6\" (the key is not UTF-8)"},
      {"cut 4 bytes short, inside the last number", kStored.substr(0, kStored.size() - 4), noVolume,
       "is not valid JSON (line 5, column 16: unexpected end of the text)" + kept3 + "; lost \"volume\" (cut short)"},
      {"cut short inside a key", kStored.substr(0, kStored.find("vel6") + 1),
       {{"ambientLight", 0.5f}, {"level", 7}},
       "is not valid JSON (line 4, column 7: the text ends inside a string); kept it as <aside> and started with the "
       "2 readable settings; skipped unreadable text at line 4"},
      {"garbage after the last brace", kStored + "garbage\n", all,
       "is not valid JSON (line 7, column 1: invalid word; JSON has true, false and null, and strings in double "
       "quotes)" +
           keptAll + "; skipped unreadable text at line 7"},
      {"NUL bytes after the end (a crash on some file systems)", kStored + std::string(16, '\0'), all,
       "is not valid JSON (line 7, column 1: a NUL byte (this is not JSON text))" + keptAll +
           "; skipped unreadable text at line 7"},
      {"NUL bytes over the last value", kStored.substr(0, kStored.size() - 5) + std::string(5, '\0'), noVolume,
       "is not valid JSON (line 5, column 15: a NUL byte (this is not JSON text))" + kept3 +
           "; lost \"volume\" (cut short); skipped unreadable text at line 5"},
      {"a key that lost its closing quote", Replaced(kStored, "\"level6\"", "\"level6"), noLevel6,
       "is not valid JSON (line 4, column 14: control character U+000A in a string; write it as \\u000A)" + kept3 +
           "; skipped unreadable text at line 4"},
      {"a string value and no last brace", Replaced(Replaced(kStored, "0.5", "\"0.5\""), "}\n", ""), noLight,
       "is not valid JSON (line 6, column 1: unexpected end of the text)" + kept3 +
           "; lost \"ambientLight\" (not a number)"},
      {"two saves run together", kStored + Replaced(kStored, "7,", "8,"),
       {{"ambientLight", 0.5f}, {"level", 8}, {"level6", 1}, {"volume", 0.75f}},
       "is not valid JSON (line 7, column 1: unexpected '{')" + keptAll +
           "; repeats \"ambientLight\" (lines 2 and 8), \"level\" (lines 3 and 9), \"level6\" (lines 4 and 10) and "
           "\"volume\" (lines 5 and 11); the last value of each is kept"},
  };
  const std::string aside = file.string() + ".damaged";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    fs::remove(aside);
    fs::remove(file);
    fs::remove(file.string() + ".last-good");
    WriteText(file, c.text);
    {
      Prefs prefs(file);
      EXPECT_EQ(prefs.Entries(), c.kept);
      std::string expected = "stored settings file " + file.string() + " " + c.warning;
      expected.replace(expected.find("<aside>"), 7, aside);
      EXPECT_EQ(warnings, std::vector<std::string>{expected});
      EXPECT_TRUE(prefs.IsPersistent());
      EXPECT_EQ(ReadText(aside), c.text) << "the file as it was is kept byte for byte";
    }
    // The kept settings were written back at once: the store above never
    // reached a Flush (the end of a first frame), and a store does not write
    // when it goes away.
    warnings.clear();
    EXPECT_EQ(Prefs(file).Entries(), c.kept);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}

// After each load that took the file as it is, its settings are kept in
// prefs.json.last-good; when the file later yields nothing at all, the game
// starts from that copy and writes it back at once.
TEST_F(PrefsTest, AFileThatYieldsNothingFallsBackToItsLastGoodCopy) {
  using Entries = std::vector<std::pair<std::string, Prefs::Value>>;
  const Entries stored = {{"ambientLight", 0.5f}, {"level", 7}, {"level6", 1}, {"volume", 0.75f}};
  const fs::path lastGood = file.string() + ".last-good";
  const fs::path aside = file.string() + ".damaged";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // empty: the file is gone
    std::string reason;                         // "" for a missing file
    std::string details = "";                   // what the warning adds about the file's text
  };
  const Case cases[] = {
      {"zeros where the text was (a crash on some file systems)",
       [](const fs::path& p) { WriteText(p, std::string(kStored.size(), '\0')); },
       "is not valid JSON (line 1, column 1: a NUL byte (this is not JSON text))",
       "; skipped unreadable text at line 1"},
      {"an empty file", [](const fs::path& p) { WriteText(p, ""); },
       "is not valid JSON (line 1, column 1: unexpected end of the text)"},
      {"every value bad", [](const fs::path& p) { WriteText(p, R"({"level": "seven", "volume": null})"); },
       R"(holds bad values under "level": not a number; "volume": not a number)"},
      {"a folder in its place", [](const fs::path& p) { fs::create_directory(p); },
       "cannot be read (it is a folder, not a regular file)"},
      {"the file missing", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    fs::remove_all(aside);
    WriteText(file, kStored);
    warnings.clear();
    EXPECT_EQ(Prefs(file).Entries(), stored);
    ASSERT_TRUE(fs::exists(lastGood));
    EXPECT_TRUE(warnings.empty());

    fs::remove(file);
    if (c.make) c.make(file);
    {
      Prefs prefs(file);
      EXPECT_EQ(prefs.Entries(), stored);
      EXPECT_TRUE(prefs.IsPersistent());
      const std::string expected =
          c.make ? "stored settings file " + file.string() + " " + c.reason + "; kept it as " + aside.string() +
                       " and started with the 4 settings of its last good copy " + lastGood.string() + c.details
                 : "stored settings file " + file.string() + " is missing; started with the 4 settings of its last "
                                                             "good copy " +
                       lastGood.string();
      EXPECT_EQ(warnings, std::vector<std::string>{expected});
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(Prefs(file).Entries(), stored) << "written back at once";
    EXPECT_EQ(fs::exists(fs::symlink_status(aside)), c.make != nullptr);
  }
}

// The copy is written crash-safely (temporary file, sync, rename), only after
// a load that took the file as it is, and only when it would change.
TEST_F(PrefsTest, TheLastGoodCopyIsWrittenAfterAGoodLoadOnlyWhenItWouldChange) {
  const fs::path lastGood = file.string() + ".last-good";
  const fs::path tmp = file.string() + ".tmp";
  auto loadCountingWrites = [&] {
    Faults faults;
    Prefs prefs(file, faults.Hook());
    return faults.Count(Prefs::FileOp::Rename, tmp);
  };
  WriteText(file, kStored);
  EXPECT_EQ(loadCountingWrites(), 1);
  EXPECT_EQ(ReadText(lastGood), kStored) << "the store's own writing of what it loaded";
  EXPECT_EQ(loadCountingWrites(), 0) << "unchanged";
  WriteText(file, "{\"level\":8}");
  EXPECT_EQ(loadCountingWrites(), 1);
  EXPECT_EQ(ReadText(lastGood), "{\n  \"level\": 8\n}\n");
  // A damaged load is no good load: the copy stays as it was.
  WriteText(file, "{\"level\": 9,");
  {
    Prefs prefs(file);
    EXPECT_EQ(prefs.GetInt("level"), 9);
  }
  EXPECT_EQ(ReadText(lastGood), "{\n  \"level\": 8\n}\n");
  // A copy that cannot be written costs a warning, not the load.
  warnings.clear();
  WriteText(file, "{\"level\": 10}");
  Faults faults({{Prefs::FileOp::Open, tmp, ENOSPC}});
  Prefs prefs(file, faults.Hook());
  EXPECT_EQ(prefs.GetInt("level"), 10);
  EXPECT_TRUE(prefs.IsPersistent());
  EXPECT_EQ(warnings, std::vector<std::string>{"cannot keep a last good copy of the stored settings as " +
                                               lastGood.string() + ": cannot create " + tmp.string() +
                                               " (No space left on device)"});
  EXPECT_EQ(ReadText(lastGood), "{\n  \"level\": 8\n}\n");
}

// A player may keep prefs.json in a synced folder behind a link: saves go
// through the link (the temporary file beside its target, renamed over the
// target), so the link stays and the synced file is the one that changes.
TEST_F(PrefsTest, ALinkIsWrittenThroughToItsTarget) {
  struct Case {
    const char* name;
    fs::path target;                                // the synced file
    std::function<void(const fs::path&)> linkTo;  // makes prefs.json lead to it
    std::string text;                               // the target's text at the start
    int writes = 1;                                 // of the target: the save, and the kept keys of a damaged one
    int level = 4;                                  // what the load found
  };
  const fs::path synced = dir / "synced";
  const fs::path target = synced / "prefs.json";
  const Case cases[] = {
      {"an absolute link", target, [&](const fs::path& t) { fs::create_symlink(t, file); }, "{\"level\": 4}"},
      {"a relative link", target, [&](const fs::path&) { fs::create_symlink("synced/prefs.json", file); },
       "{\"level\": 4}"},
      {"a link to a link", target,
       [&](const fs::path& t) {
         fs::create_symlink(t, dir / "middle.json");
         fs::create_symlink("middle.json", file);
       },
       "{\"level\": 4}"},
      {"a link to a damaged file", target, [&](const fs::path& t) { fs::create_symlink(t, file); },
       "{\"level\": 4,", 2},
      {"a link to a file with nothing readable", target, [&](const fs::path& t) { fs::create_symlink(t, file); },
       "zzz", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(synced);
    fs::remove(file);
    fs::remove(dir / "middle.json");
    fs::remove(file.string() + ".damaged");
    fs::remove(file.string() + ".last-good");
    fs::create_directories(synced);
    WriteText(c.target, c.text);
    c.linkTo(c.target);
    Faults faults;
    {
      Prefs prefs(file, faults.Hook());
      EXPECT_EQ(prefs.GetInt("level"), c.level);
      prefs.SetInt("level", 5);
      prefs.Flush();
      EXPECT_TRUE(prefs.IsPersistent());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(ReadText(c.target), "{\n  \"level\": 5\n}\n");
    EXPECT_EQ(faults.Count(Prefs::FileOp::Rename, fs::path(c.target.string() + ".tmp")), c.writes);
    EXPECT_EQ(faults.Count(Prefs::FileOp::Sync, synced), c.writes) << "the target's folder holds the rename";
    EXPECT_FALSE(fs::exists(c.target.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_EQ(Prefs(file).GetInt("level"), 5);
    // A damaged file's copy lies beside the link, in the game's own folder.
    if (c.writes == 2) {
      EXPECT_EQ(ReadText(file.string() + ".damaged"), c.text);
    }
  }
}

// A key given twice comes from a hand edit: the last value counts, the
// warning names the key and its lines, and the file is no damaged file.
TEST_F(PrefsTest, ARepeatedKeyTakesItsLastValueWithAWarningNamingIt) {
  const std::string text = "{\n  \"level\": 3,\n  \"volume\": 0.5,\n  \"level\": 5\n}\n";
  WriteText(file, text);
  Prefs prefs(file);
  EXPECT_EQ(prefs.GetInt("level"), 5);
  EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
  EXPECT_EQ(warnings, std::vector<std::string>{"stored settings file " + file.string() +
                                               " repeats \"level\" (lines 2 and 4); the last value is kept"});
  EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
  EXPECT_EQ(ReadText(file), text) << "left as it is until the next save";
  prefs.SetInt("level", 6);
  prefs.Flush();
  EXPECT_EQ(ReadText(file), "{\n  \"level\": 6,\n  \"volume\": 0.5\n}\n");
}

// Only a regular file is read, and only up to a size no settings file
// reaches: a pipe would block start-up forever and a device such as /dev/zero
// never ends. Such a path is moved aside like a damaged file (a link moves,
// never what it points to) and the store saves again to a new file.
TEST_F(PrefsTest, APipeADeviceOrAHugeFileIsNeverReadAndIsMovedAside) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "cannot be read (it is a pipe, not a regular file)"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "cannot be read (it is a character device, not a regular file)"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       "cannot be read (it is a folder, not a regular file)"},
      {"a file over 1 MiB",
       [](const fs::path& p) { WriteText(p, "{\"level\": 2" + std::string(1 << 20, ' ') + "}"); },
       "cannot be read (it is larger than 1 MiB)"},
  };
  const fs::path aside = file.string() + ".damaged";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    fs::remove_all(aside);
    fs::remove_all(file);
    fs::remove(file.string() + ".last-good");  // the last case's reload kept one
    c.make(file);
    const fs::file_type made = fs::symlink_status(file).type();
    Prefs prefs(file);
    EXPECT_TRUE(prefs.Entries().empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "stored settings file " + file.string() + " " + c.reason + "; kept it as " +
                               aside.string() + " and started with empty settings");
    EXPECT_EQ(fs::symlink_status(aside).type(), made);
    prefs.SetInt("level", 3);
    prefs.Flush();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(Prefs(file).GetInt("level"), 3);
  }
}

// A link to a regular file is followed: a player may keep the settings
// elsewhere.
TEST_F(PrefsTest, ALinkToARegularFileIsRead) {
  const fs::path elsewhere = dir / "elsewhere.json";
  WriteText(elsewhere, R"({"level": 4})");
  // The type that counts is that of the link's target: a regular file here, a character device in
  // the test above, where the link is refused.
  fs::create_symlink(elsewhere, file);
  EXPECT_EQ(Prefs(file).GetInt("level"), 4);
  EXPECT_TRUE(warnings.empty());
}

// The search for a free name goes from ".damaged" to ".damaged-2" to ".damaged-3" and stops at the
// first one not taken, so files kept by earlier runs are not overwritten.
TEST_F(PrefsTest, SecondDamagedFileGetsTheNextFreeNameAndTheStoreSavesAgain) {
  WriteText(file.string() + ".damaged", "first");
  WriteText(file.string() + ".damaged-2", "second");
  WriteText(file, "third");
  Prefs prefs(file);
  EXPECT_EQ(ReadText(file.string() + ".damaged"), "first");
  EXPECT_EQ(ReadText(file.string() + ".damaged-2"), "second");
  EXPECT_EQ(ReadText(file.string() + ".damaged-3"), "third");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(".damaged-3"), std::string::npos) << warnings[0];

  prefs.SetInt("level", 1);
  prefs.Flush();
  EXPECT_EQ(Prefs(file).GetInt("level"), 1);
}

// A folder where the file should be cannot be read even by root.
TEST_F(PrefsTest, UnreadablePathIsMovedAsideWithoutDeletingAnything) {
  // The folder is given a file inside, so the move must carry its contents along.
  fs::create_directory(file);
  WriteText(file / "inside", "keep me");
  Prefs prefs(file);
  EXPECT_TRUE(prefs.Entries().empty());
  EXPECT_EQ(ReadText(file.string() + ".damaged/inside"), "keep me");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file.string() + ".damaged"), std::string::npos) << warnings[0];
}

// A file the system will not let the game read still holds the player's
// progress: it stays where it is, untouched, and this run plays with defaults
// and writes nothing, so the player can mend the permission and lose nothing.
TEST_F(PrefsTest, AFileThatCannotBeReadIsLeftWhereItIsAndNeverWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // puts the unreadable thing at the path
    int openError;                              // what opening it answers, 0 for the real answer
    std::string why;
  };
  const fs::path nowhere = dir / "unmounted" / "prefs.json";
  const Case cases[] = {
      {"no permission", [](const fs::path& p) { WriteText(p, "{\"level\": 9}\n"); }, EACCES, "Permission denied"},
      {"an I/O error", [](const fs::path& p) { WriteText(p, "{\"level\": 9}\n"); }, EIO, "Input/output error"},
      {"a link to a file that is not there (a synced folder not mounted)",
       [&](const fs::path& p) { fs::create_symlink(nowhere, p); }, 0, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    fs::remove(file);
    c.make(file);
    const fs::file_type made = fs::symlink_status(file).type();
    const std::string before = ReadText(file);
    Faults faults;
    if (c.openError != 0) faults.rules = {{Prefs::FileOp::Open, file, c.openError}};
    {
      Prefs prefs(file, faults.Hook());
      EXPECT_TRUE(prefs.Entries().empty());
      EXPECT_FALSE(prefs.IsPersistent());
      EXPECT_EQ(warnings, std::vector<std::string>{"stored settings file " + file.string() + " cannot be read (" +
                                                   c.why +
                                                   "); left it where it is and started with empty settings that "
                                                   "will not be saved"});
      prefs.SetInt("level", 1);
      prefs.Flush();
      faults.rules.clear();  // even once it could, this run never writes over it
      prefs.SetInt("level", 2);
      prefs.Flush();
      EXPECT_EQ(prefs.GetInt("level"), 2);
    }
    EXPECT_EQ(fs::symlink_status(file).type(), made);
    EXPECT_EQ(ReadText(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    EXPECT_EQ(warnings.size(), 1u);
  }
}

// A file that must go aside but cannot (the folder refuses the rename or the
// copy) is never written over either.
TEST_F(PrefsTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Prefs::FileOp op;
    fs::path path;
    std::string warning;  // after "stored settings file <file> "
    Prefs::Values kept;
  };
  const fs::path aside = file.string() + ".damaged";
  const fs::path tmp = file.string() + ".tmp";
  const Case cases[] = {
      {"a pipe that cannot be renamed", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       Prefs::FileOp::Rename, file,
       "cannot be read (it is a pipe, not a regular file) and cannot be moved to " + aside.string() +
           " (Permission denied); started with empty settings that will not be saved",
       {}},
      {"a file cut short whose copy cannot be written",
       [](const fs::path& p) { WriteText(p, "{\"level\": 9,\n\"volume\": 0.5"); }, Prefs::FileOp::Open, tmp,
       "is not valid JSON (line 2, column 14: unexpected end of the text) and cannot be copied to " + aside.string() +
           " (cannot create " + tmp.string() +
           " (Permission denied)); started with the 1 readable setting that will not be saved; lost \"volume\" (cut "
           "short)",
       {{"level", 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    fs::remove(file);
    c.make(file);
    const std::string before = fs::is_regular_file(file) ? ReadText(file) : "";
    Faults faults({{c.op, c.path, EACCES}});
    Prefs prefs(file, faults.Hook());
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_EQ(prefs.Entries(), (std::vector<std::pair<std::string, Prefs::Value>>(c.kept.begin(), c.kept.end())));
    EXPECT_EQ(warnings, std::vector<std::string>{"stored settings file " + file.string() + " " + c.warning});
    faults.rules.clear();
    prefs.SetInt("level", 6);
    prefs.Flush();
    EXPECT_FALSE(prefs.IsPersistent());
    if (!before.empty()) {
      EXPECT_EQ(ReadText(file), before);
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(file)));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(warnings.size(), 1u);
  }
}

TEST_F(PrefsTest, ReadOnlyFolderKeepsValuesInMemoryAndWarnsOnce) {
  const fs::path tmp = file.string() + ".tmp";
  Faults faults({{Prefs::FileOp::Open, tmp, EACCES}});  // what a read-only folder answers
  Prefs prefs(file, faults.Hook());
  // Frame 0 sets level to 0, the same as the default fallback, but the key was absent, so it
  // counts as a change. The second flush of a frame finds nothing new, which makes 5 attempts out
  // of 10 flushes.
  for (int frame = 0; frame < 5; ++frame) {
    prefs.SetInt("level", frame);
    prefs.Flush();
    prefs.Flush();
  }
  EXPECT_EQ(prefs.GetInt("level"), 4);
  EXPECT_FALSE(prefs.IsPersistent());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(faults.Count(Prefs::FileOp::Open, tmp), 5) << "one attempt per frame that changed something";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("cannot create " + tmp.string() + " (Permission denied)"), std::string::npos)
      << warnings[0];
}

// Each step of a write can fail. Until the rename the last committed file
// stands and no temporary file is left; after it the new file stands but is
// not known to be durable, so the store still reports the failure. A folder
// that cannot be synced at all (EINVAL) is not a failure.
TEST_F(PrefsTest, AFailedWriteStepKeepsACompleteFileAndTheStoreRecovers) {
  using Op = Prefs::FileOp;
  const fs::path tmp = file.string() + ".tmp";
  struct Case {
    Op op;
    fs::path path;
    int error;
    std::string message;  // "" when the write still succeeds
    int levelOnDisk;      // what the file holds after the failed write
  };
  const Case cases[] = {
      {Op::CreateFolder, dir, EACCES, "cannot create the folder " + dir.string(), 1},
      {Op::Open, tmp, ENOSPC, "cannot create " + tmp.string(), 1},
      {Op::Write, tmp, ENOSPC, "cannot write " + tmp.string(), 1},
      {Op::Sync, tmp, EIO, "cannot write " + tmp.string(), 1},
      {Op::Rename, tmp, EXDEV, "cannot rename " + tmp.string() + " to " + file.string(), 1},
      {Op::Open, dir, EMFILE, "cannot open the folder " + dir.string() + " to sync it", 2},
      {Op::Sync, dir, EIO, "cannot sync the folder " + dir.string(), 2},
      {Op::Sync, dir, EINVAL, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.empty() ? "folder without sync" : c.message);
    warnings.clear();
    fs::remove(file);
    fs::remove(file.string() + ".last-good");  // else the missing file would come back from it
    Faults faults;
    Prefs prefs(file, faults.Hook());
    prefs.SetInt("level", 1);
    prefs.Flush();
    ASSERT_TRUE(prefs.IsPersistent());

    faults.rules = {{c.op, c.path, c.error}};
    prefs.SetInt("level", 2);
    prefs.Flush();
    EXPECT_FALSE(fs::exists(tmp));  // before a new store would clear it away
    EXPECT_EQ(Prefs(file).GetInt("level"), c.levelOnDisk);
    if (c.message.empty()) {
      EXPECT_TRUE(prefs.IsPersistent());
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    EXPECT_FALSE(prefs.IsPersistent());
    ASSERT_EQ(warnings.size(), 1u);
    const std::string expected = c.message + " (" + std::generic_category().message(c.error) + ")";
    EXPECT_NE(warnings[0].find(expected), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("cannot save stored settings to " + file.string()), std::string::npos) << warnings[0];

    faults.rules.clear();
    prefs.SetInt("level", 3);
    prefs.Flush();
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_EQ(Prefs(file).GetInt("level"), 3);
    EXPECT_EQ(warnings.size(), 1u);
  }
}

// A regular file where the folder should be defeats root too.
TEST_F(PrefsTest, UnwritablePathKeepsValuesInMemoryWarnsOnceAndRecoversWhenFixed) {
  const fs::path blocker = dir / "data";
  WriteText(blocker, "not a folder");
  const fs::path blocked = blocker / "prefs.json";
  Prefs prefs(blocked);
  int writes = 0;
  prefs.SetBeforeCommitHook([&] { ++writes; });
  // Five changed frames fail in a row but share one warning.
  for (int frame = 0; frame < 5; ++frame) {
    prefs.SetFloat("volume", 0.1f * static_cast<float>(frame));
    prefs.Flush();
    prefs.Flush();
  }
  EXPECT_EQ(prefs.GetFloat("volume"), 0.1f * 4.0f);
  EXPECT_FALSE(prefs.IsPersistent());
  // The folder cannot be made, so no write gets as far as the hook before the rename.
  EXPECT_EQ(writes, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(blocked.string()), std::string::npos) << warnings[0];

  fs::remove(blocker);
  prefs.Flush();
  EXPECT_EQ(writes, 0) << "no retry before something changes";
  // One change is enough to save the whole store: the volume set during the failed frames reaches
  // the disk along with this level.
  prefs.SetInt("level", 1);
  prefs.Flush();
  EXPECT_TRUE(prefs.IsPersistent());
  Prefs reloaded(blocked);
  EXPECT_EQ(reloaded.GetFloat("volume"), 0.1f * 4.0f);
  EXPECT_EQ(reloaded.GetInt("level"), 1);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(PrefsTest, ListenersHearEveryWriteAndDelete) {
  Prefs prefs(file);
  std::vector<std::string> heard;
  // Listeners report calls, not changes: the repeated level and the delete of an absent key are
  // both heard, though neither would cause a write on its own.
  prefs.SetWriteListener([&](std::string_view key, Prefs::Value value) {
    if (const int* i = std::get_if<int>(&value))
      heard.push_back(std::string(key) + "=" + std::to_string(*i));
    else
      heard.push_back(std::string(key) + "=" + std::to_string(std::get<float>(value)) + "f");
  });
  prefs.SetDeleteListener([&](std::string_view key) { heard.push_back("delete " + std::string(key)); });
  prefs.SetDeleteAllListener([&] { heard.push_back("delete all"); });
  prefs.SetInt("level", 2);
  prefs.SetInt("level", 2);  // unchanged, still heard
  prefs.SetFloat("volume", 0.5f);
  prefs.DeleteKey("missing");
  prefs.DeleteAll();
  // std::to_string prints a float with six decimals, hence 0.500000. Deleting all is heard once,
  // not once per key.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"level=2", "level=2", "volume=0.500000f", "delete missing", "delete all"}));
}

TEST_F(PrefsTest, NonFiniteFloatIsRefusedWithAWarning) {
  Prefs prefs(file);
  int heard = 0;
  prefs.SetWriteListener([&](std::string_view, Prefs::Value) { ++heard; });
  prefs.SetFloat("volume", 0.5f);
  // A refused value leaves the stored 0.5 in place and does not reach the listener. NaN and
  // infinity each add a warning; here the store does not stop after the first.
  prefs.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
  prefs.SetFloat("volume", std::numeric_limits<float>::infinity());
  EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(PrefsTest, EntriesAreSortedByKey) {
  Prefs prefs(file);
  prefs.SetInt("level", 3);
  prefs.SetFloat("ambientLight", 0.75f);
  prefs.SetInt("level10", 1);
  prefs.SetInt("level2", 1);
  const auto entries = prefs.Entries();
  std::vector<std::string> keys;
  for (const auto& [key, value] : entries) keys.push_back(key);
  // Keys are ordered as text, not by the number they end in: "level10" comes before "level2"
  // because '1' sorts before '2'. A key that is the start of another, like "level", comes first.
  EXPECT_EQ(keys, (std::vector<std::string>{"ambientLight", "level", "level10", "level2"}));
  EXPECT_EQ(entries[0].second, Prefs::Value(0.75f));
  EXPECT_EQ(entries[1].second, Prefs::Value(3));
}

TEST_F(PrefsTest, DefaultFileLivesInACreatedPerUserFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before the variable is changed, since setenv may invalidate the pointer getenv
  // returned.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
  const fs::path defaultFile = Prefs::DefaultFile();
  // Put back before the checks, so later tests in this process see the old environment even if one
  // fails. A variable that was not set is removed again, which is not the same as leaving it
  // empty.
  if (old != nullptr)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(defaultFile.filename(), "prefs.json");
  EXPECT_TRUE(fs::is_directory(defaultFile.parent_path()));
  const std::string parent = defaultFile.parent_path().string();
  // rfind with position 0 can match only at the start, so a result of 0 means the path begins with
  // the folder set above.
  EXPECT_EQ(parent.rfind(dir.string(), 0), 0u) << parent;
  EXPECT_NE(parent.find("linehold"), std::string::npos) << parent;
}

}  // namespace
}  // namespace lh
