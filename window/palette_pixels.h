// A composed frame turned into 32-bit window pixels through the palette, two pixels a look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/palette.h"
#include "console/surface.h"

namespace gaikaku {

// How a window system wants one pixel as a 32-bit word.
using PixelFormat = std::uint32_t (*)(Rgb);

// SDL's ARGB8888.
constexpr std::uint32_t Argb(Rgb c) {
  return 0xff000000U | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// A canvas's ImageData: the bytes R, G, B, A, read as a little-endian word (the page's reduced
// picture).
constexpr std::uint32_t RgbaBytes(Rgb c) {
  return 0xff000000U | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.r};
}

// Two neighbouring palette numbers (first in the high nibble) to their two pixels, in memory
// order, so that one look-up writes two pixels.
template <PixelFormat Pixel>
inline constexpr std::array<std::array<std::uint32_t, 2>, 256> kPalettePixelPairs = [] {
  std::array<std::array<std::uint32_t, 2>, 256> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {Pixel(kPalette[i >> 4]), Pixel(kPalette[i & 15])};
  }
  return pairs;
}();

// Writes the frame into rows of 640 pixels that start `pitch` bytes apart. (The page has its own
// conversion with vector instructions: web/page_pixels.h.)
template <PixelFormat Pixel>
void ConvertFrame(const Frame& frame, void* pixels, std::ptrdiff_t pitch) {
  static_assert(kSurfaceWidth % 2 == 0);
  const std::uint8_t* in = frame.data();
  auto* row = static_cast<std::uint8_t*>(pixels);
  for (int y = 0; y < kSurfaceHeight; ++y, row += pitch) {
    std::uint8_t* out = row;
    for (int x = 0; x < kSurfaceWidth; x += 2, in += 2, out += 8) {
      const std::size_t pair = static_cast<std::size_t>((in[0] & 15U) << 4 | (in[1] & 15U));
      std::memcpy(out, kPalettePixelPairs<Pixel>[pair].data(), 8);
    }
  }
}

}  // namespace gaikaku
