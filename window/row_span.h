// A run of pixel rows, and the rows of a frame that differ from another's.
#pragma once

#include <algorithm>

#include "console/surface.h"

namespace gaikaku {

// Rows [first, end); empty when end <= first.
struct RowSpan {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  int size() const { return empty() ? 0 : end - first; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The smallest span holding both.
inline RowSpan Joined(RowSpan a, RowSpan b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

inline bool Overlap(RowSpan a, RowSpan b) {
  return !a.empty() && !b.empty() && a.first < b.end && b.first < a.end;
}

// From the first frame row that differs to the last (empty when the frames are the same).
RowSpan ChangedRows(const Frame& before, const Frame& after);

}  // namespace gaikaku
