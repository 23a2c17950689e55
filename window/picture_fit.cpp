// The scaling rule: whole-number scale where it loses little, else the largest 16:10 size.
#include "window/picture_fit.h"

#include <algorithm>
#include <cstdint>

#include "console/surface.h"

namespace gaikaku {

PictureFit FitPicture(int availableWidth, int availableHeight) {
  if (availableWidth <= 0 || availableHeight <= 0) return {};
  const std::int64_t w = availableWidth;
  const std::int64_t h = availableHeight;
  // The largest rectangle of the picture's shape that fits, to the nearest device pixel.
  const std::int64_t fitWidth = std::min(w, h * kSurfaceWidth / kSurfaceHeight);
  const std::int64_t fitHeight =
      std::clamp<std::int64_t>((fitWidth * kSurfaceHeight + kSurfaceWidth / 2) / kSurfaceWidth, 1, h);

  const std::int64_t whole = std::min(w / kSurfaceWidth, h / kSurfaceHeight);
  const std::int64_t wholeArea = whole * kSurfaceWidth * whole * kSurfaceHeight;
  if (whole >= 1 && 10 * wholeArea >= 9 * fitWidth * fitHeight) {
    return {static_cast<int>(whole * kSurfaceWidth), static_cast<int>(whole * kSurfaceHeight),
            ScaleKind::Whole, static_cast<int>(whole)};
  }
  if (fitWidth >= kSurfaceWidth) {
    const std::int64_t enlarged = (fitWidth + kSurfaceWidth - 1) / kSurfaceWidth;
    return {static_cast<int>(fitWidth), static_cast<int>(fitHeight), ScaleKind::Sharp,
            static_cast<int>(enlarged)};
  }
  return {static_cast<int>(std::max<std::int64_t>(fitWidth, 1)), static_cast<int>(fitHeight),
          ScaleKind::Smooth, 1};
}

}  // namespace gaikaku
