// Which frame rows changed between two pictures.
#include "window/row_span.h"

#include <cstddef>
#include <cstring>

namespace gaikaku {

namespace {

bool SameRow(const Frame& a, const Frame& b, int y) {
  const std::size_t at = static_cast<std::size_t>(y) * kSurfaceWidth;
  // Whole bytes are compared, so a difference above the low four bits counts too, though
  // ConvertFrame masks it off.
  return std::memcmp(a.data() + at, b.data() + at, kSurfaceWidth) == 0;
}

}  // namespace

RowSpan ChangedRows(const Frame& before, const Frame& after) {
  int first = 0;
  while (first < kSurfaceHeight && SameRow(before, after, first)) ++first;
  if (first == kSurfaceHeight) return {};
  // Row `first` is known to differ, so the scan stops there; changes in rows 10 and 20 alone give
  // [10, 21).
  int end = kSurfaceHeight;
  while (end > first + 1 && SameRow(before, after, end - 1)) --end;
  return {first, end};
}

}  // namespace gaikaku
