// The reduction's inner loops, a template over the window's pixel format.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#include "console/palette.h"

namespace gaikaku {

// The bilinear blend of four pixels, (a (256 - wx) + b wx)(256 - wy) + (c (256 - wx) + d wx) wy,
// rounded once in 1/65536, is taken in two passes that give the same numbers: each frame row the
// device rows need is blended along x once, exactly (each channel times 256, no rounding), and
// each device pixel then blends two of those rows and rounds. A device row whose two frame rows
// and weight are those of the row above it (or rows of the same numbers) is the same row of
// pixels, and is copied.
template <PixelFormat Pixel>
void SharpReduction::Reduce(const Frame& frame, std::span<std::uint32_t> out, std::size_t pitch,
                            RowSpan rows) const {
  const std::size_t width = columns_.size();
  // Each blended row is three planes (red, green, blue) of `width` sums.
  std::uint16_t* upper = across_.data();
  std::uint16_t* lower = across_.data() + 3 * width;
  int upperRow = -1;
  int lowerRow = -1;
  // One frame row blended along x. A lesson's row is long runs of one colour: the device columns
  // whose two pixels lie in one run are that colour (times 256), filled at once; only the few
  // that straddle two runs are blended one by one.
  const auto across = [&](int frameRow, std::uint16_t* sums) {
    const std::uint8_t* pixels = frame.data() + static_cast<std::size_t>(frameRow) * kSurfaceWidth;
    std::uint16_t* red = sums;
    std::uint16_t* green = sums + width;
    std::uint16_t* blue = sums + 2 * width;
    const auto blendColumn = [&](std::size_t x) {
      const ReductionTap column = columns_[x];
      const std::uint32_t wx = column.weight;
      const Rgb a = kPalette[PaletteIndex(pixels[column.first])];
      const Rgb b = kPalette[PaletteIndex(pixels[column.second])];
      red[x] = static_cast<std::uint16_t>(a.r * (256 - wx) + b.r * wx);
      green[x] = static_cast<std::uint16_t>(a.g * (256 - wx) + b.g * wx);
      blue[x] = static_cast<std::uint16_t>(a.b * (256 - wx) + b.b * wx);
    };
    std::size_t x = 0;
    for (std::size_t i = 0; i < kSurfaceWidth;) {
      const std::uint8_t colour = PaletteIndex(pixels[i]);
      std::size_t end = i + 1;
      while (end < kSurfaceWidth && PaletteIndex(pixels[end]) == colour) ++end;
      // The columns before the run's first whole column reach back into the run before it.
      for (const std::size_t from = firstFrom_[i]; x < from; ++x) blendColumn(x);
      const std::size_t until = std::max<std::size_t>(x, secondFrom_[end]);
      const Rgb c = kPalette[colour];
      std::fill(red + x, red + until, static_cast<std::uint16_t>(c.r * 256));
      std::fill(green + x, green + until, static_cast<std::uint16_t>(c.g * 256));
      std::fill(blue + x, blue + until, static_cast<std::uint16_t>(c.b * 256));
      x = until;
      i = end;
    }
    for (; x < width; ++x) blendColumn(x);
  };
  // Two frame rows of the same palette numbers blend along x to the same sums: a device row can
  // take sums made for another row, and a device row blending one row with its twin is that
  // row's own colours (blend(u, u) = (u + 128) >> 8 for every weight, as rounded below).
  const auto sameRow = [&frame](int a, int b) {
    if (a == b) return true;
    if (a < 0 || b < 0) return false;
    return std::memcmp(frame.data() + static_cast<std::size_t>(a) * kSurfaceWidth,
                       frame.data() + static_cast<std::size_t>(b) * kSurfaceWidth, kSurfaceWidth) == 0;
  };
  // The frame rows a device row blends, and its weight; one frame row twice weighs nothing.
  const auto rowsOf = [&sameRow](ReductionTap tap) {
    return tap.weight == 0 || sameRow(tap.first, tap.second) ? ReductionTap{tap.first, tap.first, 0} : tap;
  };
  const std::size_t begin = static_cast<std::size_t>(std::clamp(rows.first, 0, static_cast<int>(rows_.size())));
  const std::size_t end = static_cast<std::size_t>(std::clamp(rows.end, 0, static_cast<int>(rows_.size())));
  ReductionTap above{};  // the device row above, as blended (in this call)
  for (std::size_t y = begin; y < end; ++y) {
    const ReductionTap row = rowsOf(rows_[y]);
    std::uint32_t* line = out.data() + y * pitch;
    // The same rows' numbers at the same weight as the row above: the same pixels.
    if (y > begin && row.weight == above.weight && sameRow(row.first, above.first) &&
        (row.weight == 0 || sameRow(row.second, above.second))) {
      std::memcpy(line, line - pitch, width * sizeof(std::uint32_t));
      continue;
    }
    above = row;
    if (!sameRow(upperRow, row.first)) {
      if (sameRow(lowerRow, row.first)) {
        std::swap(upper, lower);
        std::swap(upperRow, lowerRow);
      } else {
        across(row.first, upper);
        upperRow = row.first;
      }
    }
    const std::uint16_t* ur = upper;
    const std::uint16_t* ug = upper + width;
    const std::uint16_t* ub = upper + 2 * width;
    if (row.weight == 0) {
      for (std::size_t x = 0; x < width; ++x) {
        line[x] = Pixel(Rgb{static_cast<std::uint8_t>((ur[x] + 128U) >> 8), static_cast<std::uint8_t>((ug[x] + 128U) >> 8),
                            static_cast<std::uint8_t>((ub[x] + 128U) >> 8)});
      }
      continue;
    }
    if (!sameRow(lowerRow, row.second)) {
      across(row.second, lower);
      lowerRow = row.second;
    }
    const std::uint16_t* lr = lower;
    const std::uint16_t* lg = lower + width;
    const std::uint16_t* lb = lower + 2 * width;
    const std::uint32_t wy = row.weight;
    const auto blend = [wy](std::uint32_t top, std::uint32_t bottom) {
      return static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
    };
    for (std::size_t x = 0; x < width; ++x) {
      line[x] = Pixel(Rgb{blend(ur[x], lr[x]), blend(ug[x], lg[x]), blend(ub[x], lb[x])});
    }
  }
}

}  // namespace gaikaku
