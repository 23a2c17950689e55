// Numbers of the key-script notation: exact float decimals that read back as the same float.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "console/number_text.h"

namespace gaikaku {
namespace {

// The smallest 64-bit value is the edge case: its magnitude does not fit the signed type, so
// simply negating it would overflow.
TEST(NumberText, WholeNumbers) {
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(IntegerText(640), "640");
  EXPECT_EQ(IntegerText(-20000), "-20000");
  EXPECT_EQ(IntegerText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// The text is the float's full binary value, neither rounded nor given an exponent: 0.1F shows all
// 27 decimals. Negative zero loses its sign.
TEST(NumberText, FloatsAsTheirExactDecimals) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0F, "0"},          {-0.0F, "0"},           {300.0F, "300"},    {-12.5F, "-12.5"},
      {0.25F, "0.25"},      {1.5F, "1.5"},          {16777216.0F, "16777216"},
      {0.1F, "0.100000001490116119384765625"},      {1e10F, "10000000000"},
      {std::numeric_limits<float>::denorm_min(),
       "0.00000000000000000000000000000000000000000000140129846432481707092372958328991613128026194187651577175706828388979108268586060148663818836212158203125"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.text;
  EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "-inf");
}

// Random bit patterns reach tiny and huge magnitudes alike, and the fixed seed repeats the same
// ones on each run.
TEST(NumberText, EveryFloatReadsBackAsItself) {
  std::mt19937 random(20261224);
  for (int i = 0; i < 200000; ++i) {
    const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // NaN and the infinities have texts that ReadDecimal refuses, so they cannot make the round
    // trip.
    if (!std::isfinite(value)) continue;
    const std::optional<double> read = ReadDecimal(FloatText(value));
    ASSERT_TRUE(read) << FloatText(value);
    ASSERT_EQ(static_cast<float>(*read), value) << FloatText(value);
  }
}

// Accepts an optional sign and digits with at most one point, which may come first or last, but at
// least one digit is needed. Exponents, hexadecimal, spaces and commas are refused.
TEST(NumberText, ReadsDecimalsAndNothingElse) {
  EXPECT_EQ(ReadDecimal("300"), 300.0);
  EXPECT_EQ(ReadDecimal("-12.5"), -12.5);
  EXPECT_EQ(ReadDecimal("+.25"), 0.25);
  EXPECT_EQ(ReadDecimal("7."), 7.0);
  for (const char* bad : {"", "-", ".", "1e5", "0x10", "1.2.3", "12a", " 1", "nan", "inf", "1,5"}) {
    EXPECT_FALSE(ReadDecimal(bad)) << bad;
  }
}

}  // namespace
}  // namespace gaikaku
