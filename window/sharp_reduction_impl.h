// The reduction's inner loop, a template over the window's pixel format.
#pragma once

#include <array>

#include "console/palette.h"

namespace gaikaku {

template <PixelFormat Pixel>
void SharpReduction::Reduce(const Frame& frame, std::span<std::uint32_t> out, std::size_t pitch) const {
  const std::size_t width = columns_.size();
  for (std::size_t y = 0; y < rows_.size(); ++y) {
    const ReductionTap row = rows_[y];
    const std::uint8_t* top = frame.data() + std::size_t{row.first} * kSurfaceWidth;
    const std::uint8_t* bottom = frame.data() + std::size_t{row.second} * kSurfaceWidth;
    const std::uint32_t wy = row.weight;
    std::uint32_t* line = out.data() + y * pitch;
    for (std::size_t x = 0; x < width; ++x) {
      const ReductionTap column = columns_[x];
      const std::uint32_t wx = column.weight;
      const Rgb a = kPalette[PaletteIndex(top[column.first])];
      const Rgb b = kPalette[PaletteIndex(top[column.second])];
      const Rgb c = kPalette[PaletteIndex(bottom[column.first])];
      const Rgb d = kPalette[PaletteIndex(bottom[column.second])];
      // Weights in 1/65536: (256 - wx)(256 - wy), wx(256 - wy), (256 - wx)wy, wx wy.
      const std::uint32_t wa = (256 - wx) * (256 - wy);
      const std::uint32_t wb = wx * (256 - wy);
      const std::uint32_t wc = (256 - wx) * wy;
      const std::uint32_t wd = wx * wy;
      const auto blend = [&](std::uint8_t pa, std::uint8_t pb, std::uint8_t pc, std::uint8_t pd) {
        return static_cast<std::uint8_t>((pa * wa + pb * wb + pc * wc + pd * wd + 32768) >> 16);
      };
      line[x] = Pixel(Rgb{blend(a.r, b.r, c.r, d.r), blend(a.g, b.g, c.g, d.g), blend(a.b, b.b, c.b, d.b)});
    }
  }
}

}  // namespace gaikaku
