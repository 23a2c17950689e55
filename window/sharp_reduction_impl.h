// The reduction's inner loops, a template over the window's pixel format.
#pragma once

#include <algorithm>
#include <array>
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
// rounded once in 1/65536, taken so that a lesson's picture costs little more than filling its
// rows. A device row of one frame row (weight 0, or two rows of the same numbers: the blend of
// equal sums is those sums, (u 256 + 32768) >> 16 = (u + 128) >> 8) is that row's runs of one
// colour: every device column whose two pixels lie in a run is the run's colour, filled at once,
// and only the columns straddling two runs are blended. A device row of two frame rows is the
// row of the first alone, or of the second (the one above it, copied, when it is that), wherever
// the two rows hold the same numbers in both its pixels; only the columns that reach a frame
// column where they differ are blended from four pixels. A device row whose two frame rows and
// weight are those of the row above it (or rows of the same numbers) is the same row of pixels,
// and is copied.
template <PixelFormat Pixel>
void SharpReduction::Reduce(const Frame& frame, std::span<std::uint32_t> out, std::size_t pitch,
                            RowSpan rows) const {
  static constexpr std::array<std::uint32_t, 16> kColours = [] {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Pixel(kPalette[i]);
    return colours;
  }();
  const std::size_t width = columns_.size();
  const auto rowPixels = [&frame](int row) { return frame.data() + static_cast<std::size_t>(row) * kSurfaceWidth; };
  const auto sameRow = [&rowPixels](int a, int b) {
    if (a == b) return true;
    if (a < 0 || b < 0) return false;
    return std::memcmp(rowPixels(a), rowPixels(b), kSurfaceWidth) == 0;
  };
  // The frame rows a device row blends, and its weight; one frame row twice weighs nothing.
  const auto rowsOf = [&sameRow](ReductionTap tap) {
    return tap.weight == 0 || sameRow(tap.first, tap.second) ? ReductionTap{tap.first, tap.first, 0} : tap;
  };
  // The device row of frame row `row` alone.
  std::array<std::uint16_t, kSurfaceWidth> ends{};
  const auto reduceRow = [&](int row, std::uint32_t* line) {
    const std::uint8_t* pixels = rowPixels(row);
    const auto blendColumn = [&](std::size_t x) {
      const ReductionTap column = columns_[x];
      const std::uint32_t wx = column.weight;
      const Rgb a = kPalette[PaletteIndex(pixels[column.first])];
      const Rgb b = kPalette[PaletteIndex(pixels[column.second])];
      const auto blend = [wx](std::uint32_t p, std::uint32_t q) {
        return static_cast<std::uint8_t>((p * (256 - wx) + q * wx + 128) >> 8);
      };
      line[x] = Pixel(Rgb{blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b)});
    };
    const std::size_t runs = RunEnds(pixels, ends.data());
    std::size_t x = 0;
    for (std::size_t run = 0, i = 0; run < runs; i = ends[run++]) {
      // The columns before the run's first whole column reach back into the run before it.
      for (const std::size_t from = firstFrom_[i]; x < from; ++x) blendColumn(x);
      const std::size_t until = std::max<std::size_t>(x, secondFrom_[ends[run]]);
      std::fill(line + x, line + until, kColours[PaletteIndex(pixels[i])]);
      x = until;
    }
    for (; x < width; ++x) blendColumn(x);
  };
  const std::size_t begin = static_cast<std::size_t>(std::clamp(rows.first, 0, static_cast<int>(rows_.size())));
  const std::size_t end = static_cast<std::size_t>(std::clamp(rows.end, 0, static_cast<int>(rows_.size())));
  ReductionTap above{};  // what the device row above holds, as blended (in this call)
  for (std::size_t y = begin; y < end; ++y) {
    const ReductionTap row = rowsOf(rows_[y]);
    std::uint32_t* line = out.data() + y * pitch;
    const bool hasAbove = y > begin;
    // The same rows' numbers at the same weight as the row above: the same pixels.
    if (hasAbove && row.weight == above.weight && sameRow(row.first, above.first) &&
        (row.weight == 0 || sameRow(row.second, above.second))) {
      std::memcpy(line, line - pitch, width * sizeof(std::uint32_t));
      continue;
    }
    if (row.weight == 0) {
      reduceRow(row.first, line);
      above = row;
      continue;
    }
    // Two rows that differ: first the device row of one of them alone.
    if (hasAbove && above.weight == 0 && (sameRow(above.first, row.first) || sameRow(above.first, row.second))) {
      std::memcpy(line, line - pitch, width * sizeof(std::uint32_t));
    } else {
      reduceRow(row.first, line);
    }
    above = row;
    const std::uint8_t* topPixels = rowPixels(row.first);
    const std::uint8_t* bottomPixels = rowPixels(row.second);
    const std::uint32_t wy = row.weight;
    // A frame column's two pixels blended along y, exactly: the blend along x of two such sums
    // is the same number as that of the four pixels ((a (256 - wx) + b wx)(256 - wy) + ... =
    // (a (256 - wy) + c wy)(256 - wx) + ...), and the neighbouring device columns share them.
    struct Sums {
      std::uint32_t r, g, b;
    };
    const auto down = [&](std::size_t i) {
      const Rgb t = kPalette[PaletteIndex(topPixels[i])];
      const Rgb u = kPalette[PaletteIndex(bottomPixels[i])];
      return Sums{t.r * (256 - wy) + u.r * wy, t.g * (256 - wy) + u.g * wy, t.b * (256 - wy) + u.b * wy};
    };
    std::size_t lastColumn = kSurfaceWidth;  // the frame column of `last`
    Sums last{};
    const auto blendColumn = [&](std::size_t x) {
      const ReductionTap column = columns_[x];
      const std::uint32_t wx = column.weight;
      const Sums first = column.first == lastColumn ? last : down(column.first);
      last = column.second == column.first ? first : down(column.second);
      lastColumn = column.second;
      const auto blend = [wx](std::uint32_t p, std::uint32_t q) {
        return static_cast<std::uint8_t>((p * (256 - wx) + q * wx + 32768) >> 16);
      };
      line[x] = Pixel(Rgb{blend(first.r, last.r), blend(first.g, last.g), blend(first.b, last.b)});
    };
    // The device columns that reach frame column i (first or second pixel there) are
    // [secondFrom_[i], firstFrom_[i + 1]); each is blended once.
    std::size_t done = 0;
    const auto blendAround = [&](std::size_t i) {
      const std::size_t until = firstFrom_[i + 1];
      for (std::size_t x = std::max<std::size_t>(done, secondFrom_[i]); x < until; ++x) blendColumn(x);
      done = std::max(done, until);
    };
    constexpr std::uint64_t kPaletteBits = 0x0f0f0f0f0f0f0f0fULL;
    static_assert(kSurfaceWidth % 8 == 0);
    for (std::size_t i = 0; i < kSurfaceWidth; i += 8) {
      std::uint64_t upper = 0;
      std::uint64_t lower = 0;
      std::memcpy(&upper, topPixels + i, sizeof upper);
      std::memcpy(&lower, bottomPixels + i, sizeof lower);
      for (std::uint64_t differ = (upper ^ lower) & kPaletteBits; differ != 0;) {
        const int byte = std::countr_zero(differ) / 8;
        blendAround(i + static_cast<std::size_t>(byte));
        differ &= ~(std::uint64_t{0xff} << (8 * byte));
      }
    }
  }
}

}  // namespace gaikaku
