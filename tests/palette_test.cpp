// The sixteen colours: their values written out here, apart from the palette source, and the
// rules they were chosen by (contrast on black, hue, distinctness); the README shows the same.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "console/palette.h"

namespace gaikaku {
namespace {

// The palette as it must be; a changed colour is changed here too, on purpose.
constexpr std::array<std::uint32_t, 16> kExpectedRgb = {
    0x000000, 0x6464ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff, 0xffff00, 0xe0e0e0,
    0x808080, 0xa0b4ff, 0xff7878, 0xff88ff, 0x88ff88, 0x98ffff, 0xffff98, 0xffffff,
};

std::uint32_t RgbOf(const Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

std::string Hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb));
  return text;
}

TEST(Palette, HasTheSixteenColoursWrittenOutHere) {
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    EXPECT_EQ(Hex(RgbOf(kPalette[i])), Hex(kExpectedRgb[i])) << "colour " << i;
  }
}

// WCAG 2: relative luminance from the linearised sRGB channels.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Rgb& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double ContrastOnBlack(const Rgb& c) { return (Luminance(c) + 0.05) / 0.05; }

TEST(Palette, EveryColourReadsOnTheBlackBackgroundOfAProjector) {
  ASSERT_EQ(RgbOf(kPalette[0]), 0x000000U);
  for (std::size_t i = 1; i < kPalette.size(); ++i) {
    EXPECT_GE(ContrastOnBlack(kPalette[i]), 4.5) << "colour " << i;
  }
  // The formula itself: pure blue, as it was, falls short; white is the most there is.
  EXPECT_NEAR(ContrastOnBlack({0, 0, 255}), 2.44, 0.01);
  EXPECT_NEAR(ContrastOnBlack({255, 255, 255}), 21.0, 1e-9);
}

// Hue in degrees and saturation, as HSV has them.
struct Hue {
  double degrees;
  double saturation;
};
Hue HueOf(const Rgb& c) {
  const double r = c.r, g = c.g, b = c.b;
  const double max = std::max({r, g, b});
  const double range = max - std::min({r, g, b});
  if (range == 0) return {0, 0};
  double h = max == r ? (g - b) / range : max == g ? 2 + (b - r) / range : 4 + (r - g) / range;
  h *= 60;
  if (h < 0) h += 360;
  return {h, range / max};
}
double HueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

TEST(Palette, ColoursKeepTheirHuesAndTintsTheirBase) {
  constexpr std::array<double, 7> kHues = {0, 240, 0, 300, 120, 180, 60};  // 1-6 by number
  for (std::size_t i = 1; i <= 6; ++i) {
    const Hue base = HueOf(kPalette[i]);
    const Hue tint = HueOf(kPalette[i + 8]);
    EXPECT_LT(HueDistance(base.degrees, kHues[i]), 1) << "colour " << i;
    EXPECT_LT(HueDistance(tint.degrees, kHues[i]), 15) << "colour " << i + 8;
    EXPECT_LT(tint.saturation, base.saturation) << "colour " << i + 8 << " is a lighter " << i;
    EXPECT_GT(Luminance(kPalette[i + 8]), Luminance(kPalette[i])) << "colour " << i + 8;
  }
  for (std::size_t i : {7U, 8U, 15U}) EXPECT_EQ(HueOf(kPalette[i]).saturation, 0) << "colour " << i;
}

// CIELAB (D65) for the colour difference CIE76.
std::array<double, 3> Lab(const Rgb& c) {
  const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047,
                         0.2126 * r + 0.7152 * g + 0.0722 * b,
                         (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
  double f[3];
  for (int i = 0; i < 3; ++i) {
    f[i] = xyz[i] > 216.0 / 24389 ? std::cbrt(xyz[i]) : (24389.0 / 27 * xyz[i] + 16) / 116;
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}
double Difference(const Rgb& a, const Rgb& b) {
  const auto p = Lab(a);
  const auto q = Lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(Palette, AnyTwoColoursAreTellableApart) {
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    for (std::size_t j = i + 1; j < kPalette.size(); ++j) {
      EXPECT_GE(Difference(kPalette[i], kPalette[j]), 10) << "colours " << i << " and " << j;
    }
  }
  // Blue and light blue both mark angles and letters of one figure.
  EXPECT_GE(Difference(kPalette[1], kPalette[9]), 40);
}

TEST(Palette, TheReadmeTableShowsThePalette) {
  std::ifstream file(GAIKAKU_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file) << "cannot read README.md";
  std::stringstream readme;
  readme << file.rdbuf();
  const std::string text = readme.str();
  // Rows like "| 1 | blue | `#6464ff` | 9 | light blue | `#a0b4ff` |".
  const std::regex cell(R"(\|\s*(\d+)\s*\|[^|]*\|\s*`#([0-9a-f]{6})`\s*)");
  std::array<int, 16> seen{};
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cell); it != std::sregex_iterator(); ++it) {
    const auto number = static_cast<std::size_t>(std::stoul((*it)[1]));
    ASSERT_LT(number, kPalette.size());
    ++seen[number];
    EXPECT_EQ("#" + (*it)[2].str(), Hex(RgbOf(kPalette[number]))) << "README row of colour " << number;
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "README rows of colour " << i;
}

}  // namespace
}  // namespace gaikaku
