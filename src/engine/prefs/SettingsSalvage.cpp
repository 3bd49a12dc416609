#include "engine/prefs/SettingsSalvage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>

#include "common/CharConv.h"

namespace lh {
namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 from byte `from` on to UTF-8; a lone surrogate becomes U+FFFD and
// an odd last byte (a file cut short) is dropped.
std::string FromUtf16(std::string_view bytes, std::size_t from, bool littleEndian) {
  auto unitAt = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return littleEndian ? (a | (b << 8)) : ((a << 8) | b);
  };
  std::string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t unit = unitAt(i);
    if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
      i += 2;
    } else {
      AppendUtf8(out, IsSurrogate(unit) ? kReplacement : unit);
    }
  }
  return out;
}

// The text as UTF-8. Without a byte order mark, UTF-16 shows as NUL bytes on
// one side of nearly every pair: the high bytes of the ASCII the settings
// file is made of. A UTF-8 file with a run of NULs at its end (what a crash
// can leave on some file systems) has them on both sides and stays UTF-8.
std::string ToUtf8(std::string_view bytes) {
  auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (startsWith("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (startsWith("\xFF\xFE")) return FromUtf16(bytes, 2, true);
  if (startsWith("\xFE\xFF")) return FromUtf16(bytes, 2, false);
  std::size_t evenNul = 0, oddNul = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++(i % 2 == 0 ? evenNul : oddNul);
  const std::size_t pairs = bytes.size() / 2;
  if (pairs >= 2 && oddNul * 2 >= pairs && evenNul * 8 <= oddNul) return FromUtf16(bytes, 0, true);
  if (pairs >= 2 && evenNul * 2 >= pairs && oddNul * 8 <= evenNul) return FromUtf16(bytes, 0, false);
  return std::string(bytes);
}

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned c = byte(i);
  const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned c1 = byte(i + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;  // overlong; a surrogate
    return cont(i + 1) && cont(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned c1 = byte(i + 1);
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;  // overlong; past U+10FFFF
    return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// What may follow a number in a settings file, even a damaged one; anything
// else glued to it ("12abc", "1.5.3") makes it no number at all.
bool EndsNumber(char c) { return IsSpace(c) || c == ',' || c == '}' || c == ']' || c == '/' || c == '"'; }
bool IsWordChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == '.' ||
         c == '_';
}

// The end of the JSON number at text[i] (i itself when there is none).
std::size_t NumberEnd(std::string_view text, std::size_t i) {
  const std::size_t start = i;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return start;
  }
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    ++i;
    digits();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      i = j;
      digits();
    }
  }
  return i;
}

// A number token as the store reads it from good JSON; why not, in why.
bool ReadNumber(std::string_view token, Prefs::Value& value, std::string& why) {
  if (token.find_first_of(".eE") == std::string_view::npos) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), n);
    if (ec != std::errc() || end != token.data() + token.size() || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max()) {
      why = "integer out of range";
      return false;
    }
    value = static_cast<int>(n);
    return true;
  }
  double d = 0;
  const auto [end, ec] = FromChars(token.data(), token.data() + token.size(), d);
  // The same bound as the JSON path: anything below 2^128 - 2^103 rounds to a finite float.
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(d) ||
      std::fabs(d) >= 0x1p128 - 0x1p103) {
    why = "number out of range";
    return false;
  }
  value = static_cast<float>(d);
  return true;
}

class Scanner {
 public:
  Scanner(std::string_view text, SalvagedSettings& out) : text_(text), out_(out) {}

  void Run() {
    while (i_ < text_.size()) {
      if (SkipSpaceAndComments()) continue;
      const char c = text_[i_];
      if (c == '{' || c == '[') {
        ++depth_;
        ++i_;
      } else if (c == '}' || c == ']') {
        depth_ = std::max(0, depth_ - 1);  // a stray closing brace must not hide what follows
        ++i_;
      } else if (c == ',') {
        ++i_;
      } else if (c == '"') {
        Pair();
      } else {
        Unreadable();
        ++i_;
      }
    }
    Finish();
  }

 private:
  struct String {
    std::string value;
    bool closed = false;     // the closing quote was found
    bool badEscape = false;  // an escape that stands for nothing (replaced by U+FFFD)
  };

  bool AtEnd() const { return i_ >= text_.size(); }

  // Text inside a nested object or list is no key of the store's: skipped unmentioned.
  void Unreadable() {
    if (depth_ > 1) return;
    if (out_.unreadableLines.empty() || out_.unreadableLines.back() != line_) out_.unreadableLines.push_back(line_);
  }

  // True when it moved past blanks or a comment.
  bool SkipSpaceAndComments() {
    const std::size_t start = i_;
    for (;;) {
      if (AtEnd()) break;
      const char c = text_[i_];
      if (IsSpace(c)) {
        if (c == '\n') ++line_;
        ++i_;
      } else if (text_.substr(i_, 2) == "//") {
        while (!AtEnd() && text_[i_] != '\n') ++i_;
      } else if (text_.substr(i_, 2) == "/*") {
        i_ += 2;
        while (!AtEnd() && text_.substr(i_, 2) != "*/") {
          if (text_[i_] == '\n') ++line_;
          ++i_;
        }
        i_ = std::min(i_ + 2, text_.size());
      } else {
        break;
      }
    }
    return i_ != start;
  }

  // A string from its opening quote. A raw control character (a line break
  // most often) ends a string that lost its closing quote, so the damage
  // stays on its line; the scan goes on from that character.
  String ReadString() {
    String s;
    ++i_;
    while (!AtEnd()) {
      const auto c = static_cast<unsigned char>(text_[i_]);
      if (c == '"') {
        ++i_;
        s.closed = true;
        return s;
      }
      if (c < 0x20) return s;
      if (c != '\\') {
        s.value += static_cast<char>(c);
        ++i_;
        continue;
      }
      if (i_ + 1 >= text_.size()) {
        ++i_;
        return s;
      }
      const char e = text_[i_ + 1];
      i_ += 2;
      switch (e) {
        case '"': s.value += '"'; break;
        case '\\': s.value += '\\'; break;
        case '/': s.value += '/'; break;
        case 'b': s.value += '\b'; break;
        case 'f': s.value += '\f'; break;
        case 'n': s.value += '\n'; break;
        case 'r': s.value += '\r'; break;
        case 't': s.value += '\t'; break;
        case 'u': AppendEscapedCodePoint(s); break;
        default:
          if (static_cast<unsigned char>(e) < 0x20) {  // the line ends right after the backslash
            --i_;
            return s;
          }
          s.badEscape = true;
          AppendUtf8(s.value, kReplacement);
      }
    }
    return s;
  }

  // After "\u": four hex digits, and for a high surrogate its low half.
  void AppendEscapedCodePoint(String& s) {
    auto hex4 = [&](std::uint32_t& unit) {
      if (i_ + 4 > text_.size()) return false;
      unit = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        const char h = text_[i_ + k];
        unit <<= 4;
        if (IsDigit(h))
          unit |= static_cast<std::uint32_t>(h - '0');
        else if (h >= 'a' && h <= 'f')
          unit |= static_cast<std::uint32_t>(h - 'a' + 10);
        else if (h >= 'A' && h <= 'F')
          unit |= static_cast<std::uint32_t>(h - 'A' + 10);
        else
          return false;
      }
      i_ += 4;
      return true;
    };
    std::uint32_t unit = 0;
    if (!hex4(unit)) {
      s.badEscape = true;
      AppendUtf8(s.value, kReplacement);
      return;
    }
    if (IsHighSurrogate(unit) && text_.substr(i_, 2) == "\\u") {
      const std::size_t before = i_;
      i_ += 2;
      std::uint32_t low = 0;
      if (hex4(low) && IsLowSurrogate(low)) {
        AppendUtf8(s.value, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        return;
      }
      i_ = before;
    }
    if (IsSurrogate(unit)) {
      s.badEscape = true;
      unit = kReplacement;
    }
    AppendUtf8(s.value, unit);
  }

  // A string where a key may stand, and what follows it.
  void Pair() {
    const int keyLine = line_;
    String key = ReadString();
    if (!key.closed) {
      Unreadable();
      return;
    }
    SkipSpaceAndComments();
    const bool top = depth_ <= 1;
    if (AtEnd() || text_[i_] != ':') {
      // A key without its value, or a string where no key stands (a list's).
      if (!top) return;
      if (AtEnd() || text_[i_] == ',' || text_[i_] == '}')
        Lose(key.value, keyLine, AtEnd() ? "cut short" : "no value");
      else
        Unreadable();  // "level" 7: a lost colon leaves no pair to trust
      return;
    }
    ++i_;
    if (!top) return;  // an inner object's key: its value is skipped like any text
    SkipSpaceAndComments();
    Prefs::Value value;
    std::string why;
    const bool read = Value(value, why);
    if (key.badEscape)
      Lose(key.value, keyLine, "the key holds a bad escape");
    else if (!IsValidUtf8(key.value))
      Lose(key.value, keyLine, "the key is not UTF-8");
    else if (read)
      Keep(key.value, keyLine, value);
    else
      Lose(key.value, keyLine, why);
  }

  // The value after a key's colon. It moves past what it reads, except an
  // object or a list, whose brackets the main loop counts.
  bool Value(Prefs::Value& value, std::string& why) {
    if (AtEnd()) {
      why = "cut short";
      return false;
    }
    const char c = text_[i_];
    if (c == '-' || IsDigit(c)) {
      const std::size_t end = NumberEnd(text_, i_);
      // "0.7" or "0." where the text ends (or NUL bytes begin) may be the
      // start of another number: never taken.
      std::size_t wordEnd = end;
      while (wordEnd < text_.size() && IsWordChar(text_[wordEnd])) ++wordEnd;
      if (end > i_ && (wordEnd == text_.size() || text_[wordEnd] == '\0')) {
        i_ = wordEnd;
        why = "cut short";
        return false;
      }
      if (end > i_ && EndsNumber(text_[end])) {
        const std::string_view token = text_.substr(i_, end - i_);
        i_ = end;
        return ReadNumber(token, value, why);
      }
    }
    why = c == ',' || c == '}' ? "no value" : "not a number";
    if (c == '"') {
      ReadString();
    } else if (IsWordChar(c)) {  // true, null, NaN, -Infinity, 12abc
      while (!AtEnd() && IsWordChar(text_[i_])) ++i_;
    }
    return false;
  }

  void Place(const std::string& key, int line) {
    ++pairs_;
    auto [it, fresh] = places_.try_emplace(key);
    if (fresh) order_.push_back(key);
    it->second.push_back(line);
  }

  void Keep(const std::string& key, int line, Prefs::Value value) {
    Place(key, line);
    out_.kept.insert_or_assign(key, value);
    lostAt_.erase(key);
  }

  void Lose(const std::string& key, int line, const char* why) {
    Place(key, line);
    out_.kept.erase(key);
    lostAt_.insert_or_assign(key, std::pair(pairs_, std::string(why)));
  }
  void Lose(const std::string& key, int line, const std::string& why) { Lose(key, line, why.c_str()); }

  void Finish() {
    std::vector<std::pair<int, std::string>> lost;  // by the place of the last pair of the key
    for (const auto& [key, at] : lostAt_) lost.emplace_back(at.first, key);
    std::sort(lost.begin(), lost.end());
    for (const auto& [place, key] : lost) out_.lost.push_back({key, lostAt_.at(key).second});
    for (const std::string& key : order_)
      if (places_.at(key).size() > 1) out_.repeated.push_back({key, places_.at(key)});
  }

  std::string_view text_;
  SalvagedSettings& out_;
  std::size_t i_ = 0;
  int line_ = 1;
  int depth_ = 0;  // open braces and brackets; the store's keys stand at 1 (or 0, the brace lost)
  int pairs_ = 0;  // key and value pairs met so far: their order in the file
  std::map<std::string, std::vector<int>> places_;                      // every key's lines
  std::vector<std::string> order_;                                      // keys by first place
  std::map<std::string, std::pair<int, std::string>, std::less<>> lostAt_;  // key -> its pair's order, why
};

}  // namespace

SalvagedSettings SalvageSettings(std::string_view bytes) {
  const std::string text = ToUtf8(bytes);
  SalvagedSettings out;
  Scanner(text, out).Run();
  return out;
}

std::string QuoteKey(std::string_view key) {
  std::string out = "\"";
  for (std::size_t i = 0; i < key.size();) {
    const auto c = static_cast<unsigned char>(key[i]);
    char buffer[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
      out += buffer;
      ++i;
    } else if (const std::size_t n = Utf8SequenceAt(key, i); n > 0) {
      out.append(key.substr(i, n));
      i += n;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
      ++i;
    }
  }
  return out + "\"";
}

}  // namespace lh
