#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace lh {

// What could still be read from a settings file the JSON reader refused: a
// missing brace, a trailing comma, a comment, a bare NaN, UTF-16, a stray
// byte, a file cut short or followed by garbage must cost the player only the
// values that are really gone, not the whole file.
struct SalvagedSettings {
  struct Loss {
    std::string key;  // as read; may hold bytes that are not UTF-8 (QuoteKey shows them)
    std::string why;  // "not a number", "integer out of range", "cut short", ...
  };
  struct Repeat {
    std::string key;
    std::vector<int> lines;  // every line the key stands on, from 1, in file order
  };

  std::map<std::string, Prefs::Value, std::less<>> kept;  // the last readable value of each key
  std::vector<Loss> lost;          // keys whose last value cannot be read, in file order, each once
  std::vector<int> unreadableLines;  // lines holding text that is no part of any key and value, ascending
  std::vector<Repeat> repeated;    // keys given more than once, in the order of their first place
};

// A tolerant scan of a settings file, never an error. UTF-16 (with a byte
// order mark, or without one when every other byte is NUL) is read as such,
// a UTF-8 mark is skipped. It takes every `"key": number` pair at the top of
// the object (or where the top would be: a missing brace costs nothing) whose
// key is whole text and whose number reads exactly as the store would read it
// from good JSON: an integer that fits an int stays an int, anything with a
// point or an exponent a finite float. A number that runs into the end of the
// text (or into NUL bytes) may have been cut short and is not taken. `//` and
// `/* */` comments are skipped; pairs inside nested objects or lists are not
// the store's and are skipped too. For a key given twice the last value counts,
// as the JSON reader would have it.
SalvagedSettings SalvageSettings(std::string_view bytes);

// A key as the warnings show it: in double quotes, with quotes, backslashes,
// control characters and bytes that are not UTF-8 escaped (`\xFF`), so a key
// can never break the log line.
std::string QuoteKey(std::string_view key);

}  // namespace lh
