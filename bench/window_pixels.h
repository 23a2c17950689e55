// A composed frame turned into window pixels (ARGB8888 through the palette), as the desktop shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/palette.h"
#include "console/surface.h"

namespace gaikaku {

using ArgbFrame = std::array<std::uint32_t, kSurfaceWidth * kSurfaceHeight>;

inline constexpr std::array<std::uint32_t, 16> kArgbPalette = [] {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    argb[i] = 0xff000000U | (std::uint32_t{kPalette[i].r} << 16) |
              (std::uint32_t{kPalette[i].g} << 8) | std::uint32_t{kPalette[i].b};
  }
  return argb;
}();

inline void ToArgb(const Frame& frame, ArgbFrame& pixels) {
  for (std::size_t i = 0; i < frame.size(); ++i) pixels[i] = kArgbPalette[frame[i] & 15U];
}

}  // namespace gaikaku
