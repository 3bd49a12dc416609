#pragma once

// For the loaders' .cpp files (assets, input scripts): the one way the game
// reads JSON text it did not write itself.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace lh {

// Where and why a JSON text was refused. The description is built from the
// parser's position and what lies there, never from the text itself: a file
// may hold a secret (an app token) right where the parser stopped.
struct JsonSyntaxError {
  std::size_t offset = 0;  // the byte the problem starts at, from 0
  int line = 0;            // of that byte, from 1
  int column = 0;          // of that byte, from 1 (in bytes)
  std::string what;        // "unexpected '}'", "key \"Box\" appears twice in one object"
  // A key given twice: where the first one starts (0 when this is not about a key).
  int firstLine = 0, firstColumn = 0;
  bool Duplicate() const { return firstLine > 0; }
};

// Parses text as one JSON value into out. Refuses, besides what JSON itself
// forbids: a key given twice in one object (naming both places), a number
// outside the range of a double, and a NUL byte anywhere (the parser would
// take it for the end of the text). Returns false and fills error on refusal;
// never throws for bad text.
bool ReadJson(std::string_view text, nlohmann::json& out, JsonSyntaxError& error);

// The line and column (both from 1) of a byte offset of text.
void JsonLineColumn(std::string_view text, std::size_t offset, int& line, int& column);

}  // namespace lh
