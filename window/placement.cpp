// The picture's place in a window, the window's first size and the mapping of pointer points.
#include "window/placement.h"

#include <algorithm>
#include <limits>

#include "console/surface.h"

namespace gaikaku {

namespace {

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

bool Shown(const PictureLayout& layout) { return layout.fit.width > 0 && layout.fit.height > 0; }

}  // namespace

PictureLayout LayOutPicture(Size output) {
  PictureLayout layout;
  layout.fit = FitPicture(output.width, output.height);
  layout.x = std::max(0, (output.width - layout.fit.width) / 2);
  layout.y = std::max(0, (output.height - layout.fit.height) / 2);
  return layout;
}

Size InitialWindowSize(Size usable) {
  const PictureFit fit = FitPicture(usable.width * 9 / 10, usable.height * 9 / 10);
  return {std::max(fit.width, kSurfaceWidth), std::max(fit.height, kSurfaceHeight)};
}

Point PointerOnPicture(float x, float y, const WindowGeometry& geometry, const PictureLayout& layout) {
  if (!Shown(layout) || !(geometry.devicePerUnit > 0)) return {kNotANumber, kNotANumber};
  const double deviceX = (static_cast<double>(x) + 0.5) * geometry.devicePerUnit - layout.x;
  const double deviceY = (static_cast<double>(y) + 0.5) * geometry.devicePerUnit - layout.y;
  return {static_cast<float>(deviceX * kSurfaceWidth / layout.fit.width),
          static_cast<float>(deviceY * kSurfaceHeight / layout.fit.height)};
}

float LogicalLengthOnPicture(float logicalPixels, const WindowGeometry& geometry,
                             const PictureLayout& layout) {
  if (!Shown(layout) || !(geometry.devicePerLogical > 0)) return kNotANumber;
  return static_cast<float>(static_cast<double>(logicalPixels) * geometry.devicePerLogical *
                            kSurfaceWidth / layout.fit.width);
}

}  // namespace gaikaku
