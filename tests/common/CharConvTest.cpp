#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/CharConv.h"

// The printf-based conversions the web build uses must write exactly what the
// standard library writes natively: traces, dumps and settings files are
// compared byte for byte between the two builds.

namespace {

template <typename F>
std::string Std(F value) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

template <typename F>
std::string Portable(F value) {
  char text[64];
  const auto r = lh::portable::ToChars(text, text + sizeof text, value);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(text, r.ptr);
}

// Bit patterns a fixed-seed generator walks, so every run checks the same values.
struct Bits {
  std::uint64_t state;
  std::uint64_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  }
};

TEST(CharConv, ShortestTextOfAFloat) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {-0.0f, "-0"},
      {0.0f, "0"},
      {100.0f, "100"},
      {2.5f, "2.5"},
      {1e-4f, "1e-04"},          // scientific is one character shorter
      {0.001f, "0.001"},         // a tie goes to fixed
      {1.5e-7f, "1.5e-07"},
      {123456.0f, "123456"},
      {1e10f, "1e+10"},
      {123456790528.0f, "123456790528"},  // a whole number in fixed is exact, not padded with zeros
      {16777216.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Std(c.value), c.text);
    EXPECT_EQ(Portable(c.value), c.text);
  }
}

TEST(CharConv, PortableFloatTextMatchesTheStandardLibrary) {
  // Every exponent with the mantissas around a power of two (where the gap
  // below is half the gap above), then a spread of random bit patterns.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
    for (std::uint32_t mantissa : {0u, 1u, 2u, 3u, 0x400000u, 0x7FFFFDu, 0x7FFFFEu, 0x7FFFFFu}) {
      const float f = std::bit_cast<float>(exponent << 23 | mantissa);
      ASSERT_EQ(Portable(f), Std(f)) << "bits " << std::hex << (exponent << 23 | mantissa);
    }
  Bits bits{1};
  for (int i = 0; i < 50000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits.Next() >> 32));
    if (std::isnan(f)) continue;
    ASSERT_EQ(Portable(f), Std(f)) << "bits " << std::hex << std::bit_cast<std::uint32_t>(f);
  }
  // The values a game writes most: short decimals and whole numbers.
  for (int i = -20000; i <= 20000; ++i) {
    const float f = static_cast<float>(i) / 1000.0f;
    ASSERT_EQ(Portable(f), Std(f)) << i << "/1000";
    ASSERT_EQ(Portable(static_cast<float>(i) * 4097.0f), Std(static_cast<float>(i) * 4097.0f)) << i << "*4097";
  }
}

TEST(CharConv, PortableDoubleTextMatchesTheStandardLibrary) {
  for (std::uint64_t exponent = 0; exponent < 2047; ++exponent)
    for (std::uint64_t mantissa : {0ull, 1ull, 2ull, 1ull << 51, (1ull << 52) - 2, (1ull << 52) - 1}) {
      const double d = std::bit_cast<double>(exponent << 52 | mantissa);
      ASSERT_EQ(Portable(d), Std(d)) << "bits " << std::hex << (exponent << 52 | mantissa);
    }
  Bits bits{7};
  for (int i = 0; i < 30000; ++i) {
    const double d = std::bit_cast<double>(bits.Next());
    if (std::isnan(d)) continue;
    ASSERT_EQ(Portable(d), Std(d)) << "bits " << std::hex << std::bit_cast<std::uint64_t>(d);
  }
  for (double d : {0.01, 1e15, 123456789012345680.0, 9007199254740993.0, 4.5e15, 1e21, 1e22, 1e23})
    EXPECT_EQ(Portable(d), Std(d)) << d;
}

TEST(CharConv, PortableGeneralNineDigitsMatchesTheStandardLibrary) {
  Bits bits{3};
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits.Next() >> 32));
    if (std::isnan(f)) continue;
    char a[64], b[64];
    const auto ra = std::to_chars(a, a + sizeof a, f, std::chars_format::general, 9);
    const auto rb = lh::portable::ToCharsGeneral(b, b + sizeof b, f, 9);
    ASSERT_EQ(std::string(b, rb.ptr), std::string(a, ra.ptr));
  }
}

TEST(CharConv, TooSmallABufferIsRefusedLikeTheStandardLibrary) {
  char text[4];
  for (float f : {0.1f, 12345.0f, 1.5e-7f}) {
    const auto got = lh::portable::ToChars(text, text + sizeof text, f);
    const auto want = std::to_chars(text, text + sizeof text, f);
    EXPECT_EQ(got.ec, want.ec) << f;
    EXPECT_EQ(got.ptr, want.ptr) << f;
  }
}

TEST(CharConv, PortableReadingMatchesTheStandardLibrary) {
  const char* inputs[] = {"1.5", "-2e3x", "+1", " 1", ".5", "5.", "1e", "1e+", "1e-3", "abc", "-", ".",
                          "1e400", "-1e400", "0.30000000000000004", "3.4028235e+38", "inf", "-Infinity",
                          "nan", "12.5.3", "7E2"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const std::string text = input;
    double want = -1, got = -1;
    const auto w = std::from_chars(text.data(), text.data() + text.size(), want);
    const auto g = lh::portable::FromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(g.ec, w.ec);
    EXPECT_EQ(g.ptr - text.data(), w.ptr - text.data());
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, want);
  }
}

}  // namespace
