// A composed frame turned into the window's pixels: ARGB8888 through the palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/palette.h"
#include "console/surface.h"

namespace gaikaku {

constexpr std::uint32_t Argb(Rgb c) {
  return 0xff000000U | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Two neighbouring palette numbers (first in the high nibble) to their two pixels, in memory
// order, so that one look-up writes two pixels.
inline constexpr std::array<std::array<std::uint32_t, 2>, 256> kArgbPairs = [] {
  std::array<std::array<std::uint32_t, 2>, 256> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {Argb(kPalette[i >> 4]), Argb(kPalette[i & 15])};
  }
  return pairs;
}();

// Writes the frame into rows of 640 ARGB8888 pixels that start `pitch` bytes apart.
inline void ConvertToArgb(const Frame& frame, void* pixels, std::ptrdiff_t pitch) {
  const std::uint8_t* in = frame.data();
  auto* row = static_cast<std::uint8_t*>(pixels);
  for (int y = 0; y < kSurfaceHeight; ++y, row += pitch) {
    std::uint8_t* out = row;
    for (int x = 0; x < kSurfaceWidth; x += 2, in += 2, out += 8) {
      const std::size_t pair = static_cast<std::size_t>((in[0] & 15U) << 4 | (in[1] & 15U));
      std::memcpy(out, kArgbPairs[pair].data(), 8);
    }
  }
}

}  // namespace gaikaku
