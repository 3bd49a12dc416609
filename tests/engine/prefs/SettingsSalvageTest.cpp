// The salvage scan on its own: the cases the store's damaged-file table does
// not reach (escapes, nested objects, a key given again after it was lost).
#include "engine/prefs/SettingsSalvage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lh {
namespace {

using Entries = std::vector<std::pair<std::string, Prefs::Value>>;

// Flattens each loss to its quoted key, a space and the reason, so one vector comparison checks
// keys, reasons and their order together.
std::vector<std::string> Lost(const SalvagedSettings& s) {
  std::vector<std::string> out;
  for (const auto& loss : s.lost) out.push_back(QuoteKey(loss.key) + " " + loss.why);
  return out;
}

TEST(SettingsSalvage, ReadsEscapesNestingAndLaterValuesAsTheJsonReaderWould) {
  struct Case {
    const char* name;
    // Several texts stop after a comma with no closing brace, so they are not valid JSON as a
    // whole, yet the entries before the break must still come out.
    std::string text;
    // Listed in the order the scan's container iterates, which is by key and not by place in the
    // text: "exp" comes before "max" though it is written later.
    Entries kept;
    // Losses stand in text order instead: "over" comes before "fOver".
    std::vector<std::string> lost;
    // Line numbers count from 1. The entry with the lost colon sits on the second line, so it
    // gives 2, and its key appears in neither of the other lists.
    std::vector<int> unreadable;
  };
  // The raw strings hand their backslashes to the scan undecoded. The lowest int is written as
  // -2147483647 - 1 because 2147483648 does not fit an int, and negating it would give a wider
  // type.
  const Case cases[] = {
      {"escapes in keys, a surrogate pair among them",
       R"({"a\"b": 1, "tab\there": 2, "\u00e9t\u00E9": 3, "\ud83d\ude00": 4,)",
       {{"a\"b", 1}, {"tab\there", 2}, {"\xC3\xA9t\xC3\xA9", 3}, {"\xF0\x9F\x98\x80", 4}},
       {},
       {}},
      {"a lone surrogate or an unknown escape costs its key only",
       R"({"\ud800x": 1, "\q": 2, "ok": 3,)",
       {{"ok", 3}},
       {"\"\xEF\xBF\xBDx\" the key holds a bad escape", "\"\xEF\xBF\xBD\" the key holds a bad escape"},
       {}},
      {"keys of nested objects and lists are not the store's, and say nothing",
       R"({"level": 3, "menu": {"volume": 1, "x": [1, {"y": 2}]}, "z": 5,)",
       {{"level", 3}, {"z", 5}},
       {"\"menu\" not a number"},
       {}},
      {"a later value of a key replaces an earlier one, read or lost",
       "{\"a\": true,\n\"b\": 1,\n\"a\": 2,\n\"b\": null,",
       {{"a", 2}},
       {"\"b\" not a number"},
       {}},
      {"numbers at the edges of int and float",
       "{\"max\": 2147483647, \"over\": 2147483648, \"min\": -2147483648, \"f\": 3.4028235e38, "
       "\"fOver\": 3.41e38, \"whole\": 2.0, \"exp\": 1E2, \"neg0\": -0.0,",
       {{"exp", 100.0f}, {"f", 3.4028235e38f}, {"max", 2147483647}, {"min", -2147483647 - 1}, {"neg0", -0.0f},
        {"whole", 2.0f}},
       {"\"over\" integer out of range", "\"fOver\" number out of range"},
       {}},
      {"a number glued to other text is no number",
       "{\"a\": 12abc,\n\"b\": 1.5.3,\n\"c\": 0x10,\n\"d\": 4}",
       {{"d", 4}},
       {"\"a\" not a number", "\"b\" not a number", "\"c\" not a number"},
       {}},
      {"a key without a value, and a lost colon",
       "{\"a\",\n\"b\" 2,\n\"c\": ,\n\"d\": 4}",
       {{"d", 4}},
       {"\"a\" no value", "\"c\" no value"},
       {2}},
      {"an unclosed comment runs to the end", "{\"a\": 1, /* \"b\": 2,\n\"c\": 3}", {{"a", 1}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SalvagedSettings s = SalvageSettings(c.text);
    EXPECT_EQ(Entries(s.kept.begin(), s.kept.end()), c.kept);
    EXPECT_EQ(Lost(s), c.lost);
    EXPECT_EQ(s.unreadableLines, c.unreadable);
  }
}

TEST(SettingsSalvage, QuoteKeyShowsAnyKeyOnOneLine) {
  EXPECT_EQ(QuoteKey("level"), "\"level\"");
  EXPECT_EQ(QuoteKey("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(QuoteKey("line\nbreak"), "\"line\\u000Abreak\"");
  EXPECT_EQ(QuoteKey("\xC3\xA9t\xC3\xA9"), "\"\xC3\xA9t\xC3\xA9\"");
  // The literal is split because a hex escape takes every hex digit after it, and the e of "el" is
  // one.
  EXPECT_EQ(QuoteKey("lev\xFF" "el"), "\"lev\\xFFel\"");
  // E2 opens a three-byte sequence but only two bytes are there, so both are shown in hex.
  EXPECT_EQ(QuoteKey("\xE2\x82"), "\"\\xE2\\x82\"") << "a sequence cut short";
}

}  // namespace
}  // namespace lh
