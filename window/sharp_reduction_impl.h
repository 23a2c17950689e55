// The reduction's inner loops, a template over the window's pixel format.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/palette.h"

namespace gaikaku {

// The ends of a frame row's runs of one palette number, in order, the last kSurfaceWidth; their
// count. Eight pixels are compared with their left neighbours at a time.
inline std::size_t RunEnds(const std::uint8_t* pixels, std::uint16_t* ends) {
  static_assert(std::endian::native == std::endian::little, "the first pixel of a word is its low byte");
  constexpr std::uint64_t kPaletteBits = 0x0f0f0f0f0f0f0f0fULL;
  std::size_t count = 0;
  std::size_t i = 0;
  // Words of pixels i to i + 7 against i + 1 to i + 8, while i + 8 lies in the row.
  for (; i + 8 < kSurfaceWidth; i += 8) {
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::memcpy(&left, pixels + i, sizeof left);
    std::memcpy(&right, pixels + i + 1, sizeof right);
    for (std::uint64_t differ = (left ^ right) & kPaletteBits; differ != 0;) {
      const int byte = std::countr_zero(differ) / 8;
      ends[count++] = static_cast<std::uint16_t>(i + static_cast<std::size_t>(byte) + 1);
      differ &= ~(std::uint64_t{0xff} << (8 * byte));
    }
  }
  for (++i; i < kSurfaceWidth; ++i) {
    if (PaletteIndex(pixels[i]) != PaletteIndex(pixels[i - 1])) ends[count++] = static_cast<std::uint16_t>(i);
  }
  ends[count++] = kSurfaceWidth;
  return count;
}

// The bilinear blend of four pixels, (a (256 - wx) + b wx)(256 - wy) + (c (256 - wx) + d wx) wy,
// rounded once in 1/65536, taken so that a lesson's picture costs little more than filling the
// rows: a device row blends two frame rows (or one), and where both hold one colour over a
// stretch, every device column whose pixels lie in that stretch has the same four pixels, and so
// the same colour, filled at once; only the columns straddling the end of a stretch are blended
// one by one. A device row whose two frame rows and weight are those of the row above it (or rows
// of the same numbers) is the same row of pixels, and is copied.
template <PixelFormat Pixel>
void SharpReduction::Reduce(const Frame& frame, std::span<std::uint32_t> out, std::size_t pitch,
                            RowSpan rows) const {
  const std::size_t width = columns_.size();
  const auto rowPixels = [&frame](int row) { return frame.data() + static_cast<std::size_t>(row) * kSurfaceWidth; };
  // Two frame rows of the same palette numbers are interchangeable: a device row can take runs
  // found in another row, and a device row blending one row with its twin is that row's own
  // colours (blend(u, u) gives u for every weight, as rounded below).
  const auto sameRow = [&rowPixels](int a, int b) {
    if (a == b) return true;
    if (a < 0 || b < 0) return false;
    return std::memcmp(rowPixels(a), rowPixels(b), kSurfaceWidth) == 0;
  };
  // The frame rows a device row blends, and its weight; one frame row twice weighs nothing.
  const auto rowsOf = [&sameRow](ReductionTap tap) {
    return tap.weight == 0 || sameRow(tap.first, tap.second) ? ReductionTap{tap.first, tap.first, 0} : tap;
  };
  // The runs of the last two frame rows found, and which rows they are.
  struct Runs {
    int row = -1;
    std::uint16_t* ends = nullptr;
  };
  Runs upper{-1, runEnds_.data()};
  Runs lower{-1, runEnds_.data() + kSurfaceWidth};
  // The runs of `row`, found again only when neither slot has them, into the slot not `inUse`.
  const auto runsOf = [&](int row, const Runs* inUse) -> const Runs& {
    if (sameRow(upper.row, row)) return upper;
    if (sameRow(lower.row, row)) return lower;
    Runs& slot = inUse == &upper ? lower : upper;
    slot.row = row;
    RunEnds(rowPixels(row), slot.ends);
    return slot;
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
    const Runs& top = runsOf(row.first, nullptr);
    const Runs& bottom = row.weight == 0 ? top : runsOf(row.second, &top);
    const std::uint8_t* topPixels = rowPixels(top.row);
    const std::uint8_t* bottomPixels = rowPixels(bottom.row);
    const std::uint32_t wy = row.weight;
    // Each channel of (a, b) blended along x by wx over (c, d), then the two along y, rounded.
    const auto blend = [wy](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t wx) {
      const std::uint32_t upperSum = a * (256 - wx) + b * wx;
      const std::uint32_t lowerSum = c * (256 - wx) + d * wx;
      return static_cast<std::uint8_t>((upperSum * (256 - wy) + lowerSum * wy + 32768) >> 16);
    };
    const auto blendColumn = [&](std::size_t x) {
      const ReductionTap column = columns_[x];
      const Rgb a = kPalette[PaletteIndex(topPixels[column.first])];
      const Rgb b = kPalette[PaletteIndex(topPixels[column.second])];
      const Rgb c = kPalette[PaletteIndex(bottomPixels[column.first])];
      const Rgb d = kPalette[PaletteIndex(bottomPixels[column.second])];
      line[x] = Pixel(Rgb{blend(a.r, b.r, c.r, d.r, column.weight), blend(a.g, b.g, c.g, d.g, column.weight),
                          blend(a.b, b.b, c.b, d.b, column.weight)});
    };
    // The stretches where both rows hold one colour: from one end of a run in either row to the next.
    std::size_t x = 0;
    std::size_t nextTop = 0;
    std::size_t nextBottom = 0;
    for (std::size_t i = 0; i < kSurfaceWidth;) {
      const std::size_t stretchEnd = std::min(top.ends[nextTop], bottom.ends[nextBottom]);
      if (top.ends[nextTop] == stretchEnd) ++nextTop;
      if (bottom.ends[nextBottom] == stretchEnd) ++nextBottom;
      // The columns before the stretch's first whole column reach back into the one before it.
      for (const std::size_t from = firstFrom_[i]; x < from; ++x) blendColumn(x);
      const std::size_t until = std::max<std::size_t>(x, secondFrom_[stretchEnd]);
      const Rgb u = kPalette[PaletteIndex(topPixels[i])];
      const Rgb l = kPalette[PaletteIndex(bottomPixels[i])];
      std::fill(line + x, line + until,
                Pixel(Rgb{blend(u.r, u.r, l.r, l.r, 0), blend(u.g, u.g, l.g, l.g, 0), blend(u.b, u.b, l.b, l.b, 0)}));
      x = until;
      i = stretchEnd;
    }
    for (; x < width; ++x) blendColumn(x);
  }
}

}  // namespace gaikaku
