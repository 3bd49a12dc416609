#include "engine/core/JsonReader.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace lh {
namespace {

using json = nlohmann::json;

// Walks the text for the parser and leaves behind how far it has read, so
// the handler knows where each key ends.
struct CountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at = nullptr;
  const char** readTo = nullptr;  // past the last byte the parser took

  reference operator*() const { return *at; }
  CountingIterator& operator++() {
    ++at;
    *readTo = at;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& other) const { return at == other.at; }
  bool operator!=(const CountingIterator& other) const { return at != other.at; }
};

bool EscapedAt(std::string_view text, std::size_t i) {
  std::size_t backslashes = 0;
  while (i > backslashes && text[i - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// The opening quote of the string whose closing quote is at close.
std::size_t StringStart(std::string_view text, std::size_t close) {
  for (std::size_t i = close; i-- > 0;)
    if (text[i] == '"' && !EscapedAt(text, i)) return i;
  return close;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNumberChar(char c) { return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// Builds the JSON value through the library's own DOM builder and refuses a
// key that its object already holds.
class Handler {
 public:
  Handler(std::string_view text, const char* const& readTo, json& out)
      : text_(text), readTo_(readTo), dom_(out, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) {
    keys_.emplace_back();
    return dom_.start_object(n);
  }
  bool key(json::string_t& k) {
    // The parser has just read the key's closing quote.
    const std::size_t close = static_cast<std::size_t>(readTo_ - text_.data()) - 1;
    const std::size_t start = StringStart(text_, close);
    auto [it, fresh] = keys_.back().emplace(k, start);
    if (!fresh) {
      duplicate = true;
      duplicateKey = k;
      firstAt = it->second;
      secondAt = start;
      return false;
    }
    return dom_.key(k);
  }
  bool end_object() {
    keys_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  // The token the library passes (and quotes in its messages) may run on
  // from earlier text, a secret's included: only the position is taken.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    failed = true;
    errorPosition = position;
    outOfRange = ex.id == 406;
    return false;
  }

  bool duplicate = false;
  std::string duplicateKey;
  std::size_t firstAt = 0, secondAt = 0;
  bool failed = false;
  std::size_t errorPosition = 0;  // bytes the parser had read, the failing one included
  bool outOfRange = false;

 private:
  std::string_view text_;
  const char* const& readTo_;
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<std::map<std::string, std::size_t>> keys_;  // per open object: each key and where it starts
};

bool IsValidNumber(std::string_view n) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < n.size() && IsDigit(n[i])) ++i;
    return i > from;
  };
  if (i < n.size() && n[i] == '-') ++i;
  if (i < n.size() && n[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < n.size() && n[i] == '.' && (++i, !digits())) return false;
  if (i < n.size() && (n[i] == 'e' || n[i] == 'E')) {
    ++i;
    if (i < n.size() && (n[i] == '+' || n[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n.size();
}

// Why the parser stopped at byte `at` (text.size() for the end of the text),
// worked out from the text around it, in words that never repeat the text.
// Sets offset to where the bad token starts.
std::string Describe(std::string_view text, std::size_t at, bool outOfRange, std::size_t& offset) {
  offset = at;
  const std::size_t size = text.size();
  auto byteAt = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(text[i]) : 0u; };

  // Strings as the parser reads them, up to the failing byte: everything
  // before it was accepted.
  bool inString = false, escape = false;
  std::size_t stringStart = 0;
  for (std::size_t i = 0; i < at && i < size; ++i) {
    const char c = text[i];
    if (!inString) {
      if (c == '"') inString = true, stringStart = i;
    } else if (escape) {
      escape = false;
    } else if (c == '\\') {
      escape = true;
    } else if (c == '"') {
      inString = false;
    }
  }
  const unsigned c = byteAt(at);
  if (inString) {
    if (at >= size) return "the text ends inside a string";
    if (c == '"' && !escape) {  // a whole string where none may stand
      offset = stringStart;
      return "unexpected string";
    }
    if (c < 0x20) return "control character U+" + Hex(c, 4) + " in a string; write it as \\u" + Hex(c, 4);
    if (c >= 0x80 || (at > 0 && byteAt(at - 1) >= 0x80)) return "ill-formed UTF-8 in a string";
    return "bad escape in a string";
  }

  // The word or number that ends at (or just before) the failing byte.
  std::size_t start = at;
  while (start > 0 && (IsNumberChar(text[start - 1]) || IsLetter(text[start - 1]))) --start;
  const std::size_t end = at < size && (IsNumberChar(text[at]) || IsLetter(text[at])) ? at + 1 : at;
  const std::string_view word = text.substr(start, end - start);
  if (outOfRange) {
    offset = start;
    return "number out of range";
  }
  if (!word.empty() && (IsDigit(word.front()) || word.front() == '-')) {
    offset = start;
    if (end == at + 1 && IsValidNumber(word)) return "unexpected number";
    if (end == at && IsValidNumber(word)) {
      offset = at;  // a good number, then something out of place
    } else {
      return "invalid number";
    }
  } else if (!word.empty()) {
    offset = start;
    for (std::string_view literal : {"true", "false", "null"})
      if (word == literal && end == at + 1) return "unexpected " + std::string(literal);
    return "invalid word; JSON has true, false and null, and strings in double quotes";
  }
  if (at >= size) return "unexpected end of the text";
  if (c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',')
    return std::string("unexpected '") + static_cast<char>(c) + "'";
  if (c > 0x20 && c < 0x7f) return std::string("unexpected character '") + static_cast<char>(c) + "'";
  return "unexpected byte 0x" + Hex(c, 2);
}

}  // namespace

void JsonLineColumn(std::string_view text, std::size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

bool ReadJson(std::string_view text, nlohmann::json& out, JsonSyntaxError& error) {
  auto fail = [&](std::size_t offset, std::string what) {
    error.offset = offset;
    JsonLineColumn(text, offset, error.line, error.column);
    error.what = std::move(what);
    error.firstLine = error.firstColumn = 0;
    out = nullptr;
    return false;
  };
  // The parser stops at a NUL as at the end of the text, which would let
  // anything after one through unread.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return fail(nul, "a NUL byte (this is not JSON text)");

  const char* readTo = text.data();
  Handler handler(text, readTo, out);
  const CountingIterator first{text.data(), &readTo}, last{text.data() + text.size(), &readTo};
  bool ok = false;
  try {
    ok = json::sax_parse(first, last, &handler);
  } catch (const std::exception& e) {
    // The DOM builder throws only when memory runs out; say so without the text.
    return fail(static_cast<std::size_t>(readTo - text.data()), std::string("cannot be read: ") + e.what());
  }
  if (ok) return true;
  if (handler.duplicate) {
    fail(handler.secondAt, "key \"" + handler.duplicateKey + "\" appears twice in one object");
    JsonLineColumn(text, handler.firstAt, error.firstLine, error.firstColumn);
    return false;
  }
  // The parser counts the byte it failed on; at the end of the text it counts
  // one past it.
  const std::size_t at = handler.errorPosition > 0 ? handler.errorPosition - 1 : 0;
  std::size_t offset = 0;
  std::string what = Describe(text, at < text.size() ? at : text.size(), handler.outOfRange, offset);
  return fail(offset, std::move(what));
}

}  // namespace lh
