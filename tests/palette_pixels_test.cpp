// The palette-to-pixels conversion of the desktop texture: each pixel of a frame in its own place
// and colour, rows `pitch` bytes apart. (The page's own conversion: page_pixels_test.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "window/palette_pixels.h"

namespace gaikaku {
namespace {

// Left and right pixels of each pair chosen so that every row holds all 256 pairs of palette
// numbers, and row by row they shift: a pixel drawn from its neighbour, its neighbour's pair or
// the row above shows.
int NumberAt(int x, int y) {
  const int pair = x / 2;
  return x % 2 == 0 ? pair % 16 : (pair / 16 + y) % 16;
}

std::unique_ptr<Frame> NeighbourFrame() {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      (*frame)[static_cast<std::size_t>(y * kSurfaceWidth + x)] = static_cast<std::uint8_t>(NumberAt(x, y));
    }
  }
  return frame;
}

// The four bytes of one pixel as the window system reads them from memory.
using PixelBytes = std::array<std::uint8_t, 4>;

// SDL's ARGB8888 is a 32-bit word A R G B from its high byte down, in the machine's byte order.
PixelBytes ArgbWordBytes(Rgb c) {
  const std::uint32_t word = 0xff000000U | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  PixelBytes bytes;
  std::memcpy(bytes.data(), &word, 4);
  return bytes;
}

struct Format {
  const char* name;
  void (*convert)(const Frame&, void*, std::ptrdiff_t);
  PixelBytes (*expected)(Rgb);
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

class PalettePixelsTest : public ::testing::TestWithParam<Format> {};

TEST_P(PalettePixelsTest, EveryPixelInItsPlaceAndColourAndThePaddingUntouched) {
  const Format& format = GetParam();
  constexpr std::size_t kRow = kSurfaceWidth * 4;
  constexpr std::size_t kPitch = kRow + 12;  // rows with padding, as a texture's may have
  constexpr std::uint8_t kUntouched = 0xab;
  const auto frame = NeighbourFrame();
  std::vector<std::uint8_t> pixels(kPitch * kSurfaceHeight, kUntouched);
  format.convert(*frame, pixels.data(), static_cast<std::ptrdiff_t>(kPitch));

  int wrong = 0;
  std::string first;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * kPitch;
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const PixelBytes want = format.expected(kPalette[static_cast<std::size_t>(NumberAt(x, y))]);
      if (std::memcmp(row + 4 * x, want.data(), 4) != 0 && wrong++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") palette number " +
                std::to_string(NumberAt(x, y));
      }
    }
    for (std::size_t i = kRow; i < kPitch; ++i) {
      if (row[i] != kUntouched && wrong++ == 0) first = "padding of row " + std::to_string(y);
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong: " << first;
}

INSTANTIATE_TEST_SUITE_P(Formats, PalettePixelsTest,
                         ::testing::Values(Format{"Argb", ConvertFrame<Argb>, ArgbWordBytes}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace gaikaku
