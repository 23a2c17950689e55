// The angle dots drawn on the screen since it was last cleared: where, in which colour, in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "console/palette.h"

namespace gaikaku {

// An angle dot is a disc of radius 4, as the raster rounds radii, in one of the dot colours 1-6.
constexpr bool IsDotColor(std::uint8_t color) { return color >= 1 && color <= 6; }
constexpr bool IsAngleDot(float radius, int color) {
  return radius >= 3.5F && radius < 4.5F && IsDotColor(PaletteIndex(color));
}

struct DrawnDot {
  Point centre;
  std::uint8_t color = 0;  // a palette number 1-6
};

// A picture shows at most six dots; room for more than that, and beyond it dots go unrecorded
// (they are still drawn; only the paper picture's marks are lost to them).
class DrawnDots {
 public:
  static constexpr std::size_t kCapacity = 16;

  // Keeps the disc when it is an angle dot and there is room.
  void Note(Point centre, float radius, int color) {
    if (!IsAngleDot(radius, color) || count_ == kCapacity) return;
    items_[count_++] = {centre, PaletteIndex(color)};
  }
  void Clear() { count_ = 0; }

  std::span<const DrawnDot> items() const { return std::span(items_).first(count_); }

  friend bool operator==(const DrawnDots& a, const DrawnDots& b) {
    if (a.count_ != b.count_) return false;
    for (std::size_t i = 0; i < a.count_; ++i) {
      const DrawnDot& x = a.items_[i];
      const DrawnDot& y = b.items_[i];
      if (x.color != y.color || x.centre.x != y.centre.x || x.centre.y != y.centre.y) return false;
    }
    return true;
  }

 private:
  std::array<DrawnDot, kCapacity> items_{};
  std::size_t count_ = 0;
};

}  // namespace gaikaku
