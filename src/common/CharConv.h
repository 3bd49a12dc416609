#pragma once

#include <charconv>
#include <system_error>
#include <version>

// Floating-point std::to_chars and std::from_chars under one name on every
// toolchain. The web build's standard library (libc++ 13) has them for
// integers only; there the same text comes from the C library's printf and
// strtod (CharConv.cpp), so traces, dumps and stored settings read the same on
// both builds. Integer conversions need no shim: call std:: directly.

namespace lh {

// The shortest text that reads back as exactly `value`, fixed or scientific
// notation, whichever is shorter (fixed on a tie): std::to_chars(first, last, value).
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
// printf's "%.*g": std::to_chars(first, last, value, std::chars_format::general, precision).
std::to_chars_result ToCharsGeneral(char* first, char* last, double value, int precision);
// A decimal number in the "C" locale, no leading blanks or '+', no hex:
// std::from_chars(first, last, value) with the default format.
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// The same conversions built on printf and strtod, used where the standard
// library lacks them; compiled everywhere so the native tests can hold them
// against the standard library's.
namespace portable {
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToCharsGeneral(char* first, char* last, double value, int precision);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
inline std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
inline std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
inline std::to_chars_result ToCharsGeneral(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
inline std::to_chars_result ToChars(char* first, char* last, float value) {
  return portable::ToChars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, double value) {
  return portable::ToChars(first, last, value);
}
inline std::to_chars_result ToCharsGeneral(char* first, char* last, double value, int precision) {
  return portable::ToCharsGeneral(first, last, value, precision);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return portable::FromChars(first, last, value);
}
#endif

}  // namespace lh
