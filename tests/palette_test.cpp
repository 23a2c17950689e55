// The sixteen colours of the screen and of paper: their values written out here, apart from the
// palette source, and the rules they were chosen by (contrast on black, light companions,
// distinctness); the README shows the same. Colour vision: tests/colour_vision_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "console/paper_palette.h"
#include "console/palette.h"
#include "tests/colour_maths.h"

namespace gaikaku {
namespace {

using testing::Contrast;
using testing::DeltaE;
using testing::Luminance;

// The palettes as they must be; a changed colour is changed here too, on purpose.
constexpr std::array<std::uint32_t, 16> kExpectedRgb = {
    0x000000, 0x5463ff, 0xee2700, 0xe86683, 0xd0ff96, 0x6dd2ff, 0xf8d608, 0xdcdcdc,
    0x808080, 0x7494ee, 0xff8c78, 0xffb96e, 0xe8ffc8, 0xb8ffbd, 0xffec80, 0xffffff,
};
constexpr std::array<std::uint32_t, 16> kExpectedPaperRgb = {
    0xffffff, 0x0431db, 0xde3700, 0xc939a7, 0x00875f, 0x10144d, 0x641d00, 0x444444,
    0x767676, 0x1065d5, 0xb0303a, 0xa86345, 0x5a7000, 0x00530c, 0x806600, 0x000000,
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
    EXPECT_EQ(Hex(RgbOf(kPaperPalette[i])), Hex(kExpectedPaperRgb[i])) << "paper colour " << i;
  }
  EXPECT_EQ(&PaletteFor(PictureColours::Screen), &kPalette);
  EXPECT_EQ(&PaletteFor(PictureColours::Paper), &kPaperPalette);
}

double ContrastOnBlack(const Rgb& c) { return Contrast(c, {0, 0, 0}); }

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

// 9, 10, 12 and 14 are light companions of blue, red, yellow-green and yellow: the same hue,
// paler and brighter. 11 and 13 (light orange, light green) are letter colours of their own, picked
// to stay apart from the other letters; 7, 8 and 15 are greys.
TEST(Palette, LightCompanionsKeepTheHueOfTheirBase) {
  for (std::size_t i : {1U, 2U, 4U, 6U}) {
    const Hue base = HueOf(kPalette[i]);
    const Hue tint = HueOf(kPalette[i + 8]);
    EXPECT_LT(HueDistance(tint.degrees, base.degrees), 15) << "colour " << i + 8;
    EXPECT_LT(tint.saturation, base.saturation) << "colour " << i + 8 << " is a lighter " << i;
    EXPECT_GT(Luminance(kPalette[i + 8]), Luminance(kPalette[i])) << "colour " << i + 8;
  }
  for (std::size_t i : {7U, 8U, 15U}) EXPECT_EQ(HueOf(kPalette[i]).saturation, 0) << "colour " << i;
  for (std::size_t i : {0U, 7U, 8U, 15U}) EXPECT_EQ(HueOf(kPaperPalette[i]).saturation, 0) << "paper colour " << i;
}

TEST(Palette, AnyTwoColoursAreTellableApart) {
  for (const Palette* palette : {&kPalette, &kPaperPalette}) {
    const char* name = palette == &kPalette ? "screen" : "paper";
    for (std::size_t i = 0; i < palette->size(); ++i) {
      for (std::size_t j = i + 1; j < palette->size(); ++j) {
        EXPECT_GE(DeltaE((*palette)[i], (*palette)[j]), 10) << name << " colours " << i << " and " << j;
      }
    }
    // Blue and light blue both mark angles and letters of one figure.
    EXPECT_GE(DeltaE((*palette)[1], (*palette)[9]), 40) << name;
  }
}

TEST(Palette, TheReadmeTableShowsBothPalettes) {
  std::ifstream file(GAIKAKU_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file) << "cannot read README.md";
  std::stringstream readme;
  readme << file.rdbuf();
  const std::string text = readme.str();
  // Rows like "| 1 | blue | `#5463ff` | blue | `#0431db` | … |".
  const std::regex row(R"(\|\s*(\d+)\s*\|[^|]*\|\s*`#([0-9a-f]{6})`\s*\|[^|]*\|\s*`#([0-9a-f]{6})`\s*\|)");
  std::array<int, 16> seen{};
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
    const auto number = static_cast<std::size_t>(std::stoul((*it)[1]));
    ASSERT_LT(number, kPalette.size());
    ++seen[number];
    EXPECT_EQ("#" + (*it)[2].str(), Hex(RgbOf(kPalette[number]))) << "README row of colour " << number;
    EXPECT_EQ("#" + (*it)[3].str(), Hex(RgbOf(kPaperPalette[number]))) << "README row of colour " << number;
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "README rows of colour " << i;
}

}  // namespace
}  // namespace gaikaku
