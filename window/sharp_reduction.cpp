// The taps of the sharp reduction along one axis, and the reduction made for one fit.
#include "window/sharp_reduction.h"

#include <algorithm>
#include <cmath>

namespace gaikaku {

std::vector<ReductionTap> ReductionTaps(int size, int frameSize, int scale) {
  std::vector<ReductionTap> taps;
  if (size <= 0 || frameSize <= 0 || scale <= 0) return taps;
  taps.reserve(static_cast<std::size_t>(size));
  const std::int64_t enlarged = std::int64_t{frameSize} * scale;
  for (int i = 0; i < size; ++i) {
    // The sample point in enlarged pixels, in 1/256: (i + 0.5) * enlarged / size - 0.5.
    const std::int64_t point = ((2 * std::int64_t{i} + 1) * enlarged * 256) / (2 * std::int64_t{size}) - 128;
    std::int64_t first = point >= 0 ? point / 256 : -1;
    std::int64_t weight = point >= 0 ? point % 256 : 0;
    std::int64_t second = first + 1;
    first = std::clamp<std::int64_t>(first, 0, enlarged - 1);
    second = std::clamp<std::int64_t>(second, 0, enlarged - 1);
    if (first == second) weight = 0;
    taps.push_back({static_cast<std::uint16_t>(first / scale), static_cast<std::uint16_t>(second / scale),
                    static_cast<std::uint16_t>(weight)});
  }
  return taps;
}

SharpReduction::SharpReduction(const PictureFit& fit)
    : fit_(fit), columns_(ReductionTaps(fit.width, kSurfaceWidth, std::max(fit.wholeScale, 1))),
      rows_(ReductionTaps(fit.height, kSurfaceHeight, std::max(fit.wholeScale, 1))),
      firstFrom_(kSurfaceWidth + 1),
      secondFrom_(kSurfaceWidth + 1) {
  for (std::size_t i = 0; i <= kSurfaceWidth; ++i) {
    firstFrom_[i] = static_cast<std::uint16_t>(
        std::partition_point(columns_.begin(), columns_.end(), [i](const ReductionTap& t) { return t.first < i; }) -
        columns_.begin());
    secondFrom_[i] = static_cast<std::uint16_t>(
        std::partition_point(columns_.begin(), columns_.end(), [i](const ReductionTap& t) { return t.second < i; }) -
        columns_.begin());
  }
}

// On Linux on x86-64 the reduction is built twice, for AVX2 and for any x86-64, and the loader
// picks one (GCC's function multi-versioning, the whole reduction inlined into each); elsewhere,
// and by Clang (which takes no inlining of all into a multi-versioned function), once.
#if defined(__x86_64__) && defined(__linux__) && !defined(__clang__)
[[gnu::target_clones("avx2", "default"), gnu::flatten]]
#endif
void ReduceToArgb(const SharpReduction& reduction, const Frame& frame, std::span<std::uint32_t> out,
                  std::size_t pitch, RowSpan rows) {
  reduction.Reduce<Argb>(frame, out, pitch, rows);
}

RowSpan SharpReduction::DeviceRows(RowSpan frameRows) const {
  if (frameRows.empty()) return {};
  // The taps rise with the device row: those that reach the span lie together.
  const auto from = std::partition_point(rows_.begin(), rows_.end(), [&](const ReductionTap& t) {
    return std::max(t.first, t.second) < frameRows.first;
  });
  const auto to = std::partition_point(from, rows_.end(), [&](const ReductionTap& t) {
    return std::min(t.first, t.second) < frameRows.end;
  });
  return {static_cast<int>(from - rows_.begin()), static_cast<int>(to - rows_.begin())};
}

}  // namespace gaikaku
