/*
 * Checks the arithmetic of Color against results worked out by hand. The table's rows compute
 * their values as the table is built, and one loop then compares them channel by channel, so a
 * failure names both the row and the channel.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"
#include "common/Color.h"

namespace {

TEST(Color, ArithmeticActsOnAllFourChannels) {
  struct Case {
    const char* what;
    Color got;
    Color want;
  };
  const Color a(0.2f, 0.4f, 0.6f, 0.8f);
  const Case cases[] = {
      {"default is opaque black", Color(), Color(0, 0, 0, 1)},
      {"alpha defaults to 1", Color(0.1f, 0.2f, 0.3f), Color(0.1f, 0.2f, 0.3f, 1)},
      {"sum", a + Color(0.1f, 0.1f, 0.1f, 0.1f), Color(0.3f, 0.5f, 0.7f, 0.9f)},
      {"difference", a - Color(0.1f, 0.1f, 0.1f, 0.1f), Color(0.1f, 0.3f, 0.5f, 0.7f)},
      {"scalar right", a * 0.5f, Color(0.1f, 0.2f, 0.3f, 0.4f)},
      {"scalar left", 0.5f * a, Color(0.1f, 0.2f, 0.3f, 0.4f)},
      {"component-wise tint", a * Color(1, 0.5f, 0, 0.5f), Color(0.2f, 0.2f, 0, 0.4f)},
      {"Lerp middle", Color::Lerp(Color::Black(), Color::White(), 0.5f), Color::Gray()},
      {"Lerp fades alpha", Color::Lerp(Color::Red(), Color::Clear(), 0.25f), Color(0.75f, 0, 0, 0.75f)},
      {"Lerp clamps t", Color::Lerp(Color::Red(), Color::Blue(), 2.0f), Color::Blue()},
      {"Lerp clamps negative t", Color::Lerp(Color::Red(), Color::Blue(), -1.0f), Color::Red()},
      {"Clear is transparent black", Color::Clear(), Color(0, 0, 0, 0)},
      {"Green", Color::Green(), Color(0, 1, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A tolerance is needed because a sum such as 0.2f + 0.1f need not round to the same float as
    // the literal 0.3f.
    EXPECT_NEAR(c.got.r, c.want.r, 1e-6f);
    EXPECT_NEAR(c.got.g, c.want.g, 1e-6f);
    EXPECT_NEAR(c.got.b, c.want.b, 1e-6f);
    EXPECT_NEAR(c.got.a, c.want.a, 1e-6f);
  }
  EXPECT_EQ(Color::White(), Color(1, 1, 1, 1));
  // The two differ in alpha alone, so a comparison that looked only at r, g and b would fail here.
  EXPECT_NE(Color(1, 1, 1, 1), Color(1, 1, 1, 0.5f));
}

}  // namespace
