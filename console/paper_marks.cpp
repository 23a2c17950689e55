// The angle dots' shapes on paper, painted on the ground round each dot.
#include "console/paper_marks.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "console/png_image.h"

namespace gaikaku {

namespace {

// A centre farther out than this marks nothing that could be seen.
constexpr double kFarCentre = 1 << 20;

// The dot's centre pixel, as the raster rounds it: to nearest, halves upwards.
long long CentrePixel(float v) { return static_cast<long long>(std::floor(static_cast<double>(v) + 0.5)); }

}  // namespace

DotShape ShapeOf(std::uint8_t dotColor) {
  static constexpr std::array<DotShape, 7> kShapes = {
      DotShape::Circle,  // no dot colour
      DotShape::TriangleDown, DotShape::Ring,   DotShape::Diamond,
      DotShape::TriangleUp,   DotShape::Square, DotShape::Circle,
  };
  return dotColor < kShapes.size() ? kShapes[dotColor] : DotShape::Circle;
}

bool ShapeCovers(DotShape shape, int dx, int dy) {
  const int ax = std::abs(dx);
  const int ay = std::abs(dy);
  if (ax > kMarkReach || ay > kMarkReach) return false;
  if (dx * dx + dy * dy <= 20) return true;  // the dot itself
  switch (shape) {
    case DotShape::Circle: return dx * dx + dy * dy <= 30;
    case DotShape::Square: return ax <= 5 && ay <= 5;
    // Apex 8 above the centre, base 5 below it, 15 wide.
    case DotShape::TriangleUp: return dy <= 5 && 13 * ax <= 7 * (dy + 8);
    case DotShape::TriangleDown: return dy >= -5 && 13 * ax <= 7 * (8 - dy);
    case DotShape::Diamond: return ax + ay <= 7;
    // A ring a pixel clear of the dot, one to two pixels wide.
    case DotShape::Ring: return dx * dx + dy * dy >= 36 && dx * dx + dy * dy <= 56;
  }
  return false;
}

void MarkDotsForPaper(Frame& frame, const DrawnDots& dots) {
  // The ground as it was before any shape, so that shapes cover only the ground.
  const auto ground = std::make_unique<Frame>(frame);
  for (const DrawnDot& dot : dots.items()) {
    if (!(std::fabs(dot.centre.x) < kFarCentre) || !(std::fabs(dot.centre.y) < kFarCentre)) continue;
    const long long cx = CentrePixel(dot.centre.x);
    const long long cy = CentrePixel(dot.centre.y);
    const DotShape shape = ShapeOf(dot.color);
    for (int dy = -kMarkReach; dy <= kMarkReach; ++dy) {
      const long long y = cy + dy;
      if (y < 0 || y >= kSurfaceHeight) continue;
      for (int dx = -kMarkReach; dx <= kMarkReach; ++dx) {
        const long long x = cx + dx;
        if (x < 0 || x >= kSurfaceWidth || !ShapeCovers(shape, dx, dy)) continue;
        const auto at = static_cast<std::size_t>(y * kSurfaceWidth + x);
        if ((*ground)[at] == 0) frame[at] = dot.color;
      }
    }
  }
}

std::vector<std::uint8_t> EncodePicture(const Frame& frame, const DrawnDots& dots, int scale,
                                        PictureColours colours) {
  if (colours == PictureColours::Screen) return EncodePng(frame, scale, colours);
  const auto paper = std::make_unique<Frame>(frame);
  MarkDotsForPaper(*paper, dots);
  return EncodePng(*paper, scale, colours);
}

}  // namespace gaikaku
