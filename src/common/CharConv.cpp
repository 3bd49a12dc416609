#include "common/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lh::portable {
namespace {

// A positive decimal: mantissa × 10^exponent.
struct Decimal {
  std::uint64_t mantissa = 0;
  int exponent = 0;
};

template <typename F>
F Read(const char* text);
template <>
float Read<float>(const char* text) {
  return std::strtof(text, nullptr);
}
template <>
double Read<double>(const char* text) {
  return std::strtod(text, nullptr);
}

template <typename F>
bool ReadsBackAs(Decimal d, F value) {
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(d.mantissa), d.exponent);
  return Read<F>(text) == value;
}

std::uint64_t PowerOf10(int n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The fewest significant digits that read back as `value` (positive and
// finite); among decimals of that length, the nearest to it. printf rounds
// correctly, so its p-digit result is the nearest p-digit decimal; when that
// one falls just outside the values that read back (the gap below a power of
// two is half the gap above), the nearest on the other side may still be in.
template <typename F>
Decimal Shortest(F value) {
  constexpr int kMaxDigits = sizeof(F) == 4 ? 9 : 17;
  Decimal best;
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    Decimal d;
    const char* c = text;
    for (; *c && *c != 'e'; ++c)
      if (*c != '.') d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(*c - '0');
    d.exponent = std::atoi(c + 1) - (digits - 1);
    best = d;
    if (ReadsBackAs(d, value)) break;
    const Decimal above{d.mantissa + 1, d.exponent};
    // Below the smallest p-digit mantissa the grid is ten times finer.
    const Decimal below = d.mantissa == PowerOf10(digits - 1) ? Decimal{PowerOf10(digits) - 1, d.exponent - 1}
                                                              : Decimal{d.mantissa - 1, d.exponent};
    if (static_cast<double>(value) < std::strtod(text, nullptr)) {
      if (below.mantissa > 0 && ReadsBackAs(below, value)) {
        best = below;
        break;
      }
    } else if (ReadsBackAs(above, value)) {
      best = above;
      break;
    }
  }
  while (best.mantissa % 10 == 0) {
    best.mantissa /= 10;
    ++best.exponent;
  }
  return best;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

template <typename F>
std::to_chars_result Format(char* first, char* last, F value) {
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, text + "nan");
  if (std::isinf(value)) return Put(first, last, text + "inf");
  if (value == 0) return Put(first, last, text + "0");
  const F magnitude = std::fabs(value);
  const Decimal d = Shortest(magnitude);
  const std::string digits = std::to_string(d.mantissa);
  const int count = static_cast<int>(digits.size());
  const int exponent = d.exponent + count - 1;  // of the first digit

  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += tail;

  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number is written out exactly, not as its digits padded with
    // zeros (the standard library does the same).
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return Put(first, last, text + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* first, const char* last, const char* word) {
  for (; *word; ++word, ++first)
    if (first == last || (*first | 0x20) != *word) return false;
  return true;
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float value) { return Format(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, double value) { return Format(first, last, value); }

std::to_chars_result ToCharsGeneral(char* first, char* last, double value, int precision) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*g", precision, value);
  return Put(first, last, text);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  // Find where the number ends as std::from_chars would; strtod alone would
  // also take blanks, a '+' and hexadecimal.
  const char* c = first;
  if (c != last && *c == '-') ++c;
  const char* end = nullptr;
  if (StartsWithNoCase(c, last, "inf") || StartsWithNoCase(c, last, "nan")) {
    end = last;  // strtod reads "inf", "infinity", "nan" and "nan(...)" and stops where they end
  } else {
    const char* digits = c;
    while (c != last && Digit(*c)) ++c;
    bool any = c != digits;
    if (c != last && *c == '.') {
      const char* fraction = ++c;
      while (c != last && Digit(*c)) ++c;
      any = any || c != fraction;
    }
    if (!any) return {first, std::errc::invalid_argument};
    if (c != last && (*c == 'e' || *c == 'E')) {
      const char* e = c + 1;
      if (e != last && (*e == '+' || *e == '-')) ++e;
      if (e != last && Digit(*e)) {
        while (e != last && Digit(*e)) ++e;
        c = e;
      }
    }
    end = c;
  }
  const std::string text(first, end);
  char* stop = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (stop - text.c_str());
  if (errno == ERANGE && (std::isinf(read) || read == 0)) return {ptr, std::errc::result_out_of_range};
  value = read;
  return {ptr, std::errc()};
}

}  // namespace lh::portable
