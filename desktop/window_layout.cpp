// The picture's place in the window and the mapping of window points onto the picture.
#include "desktop/window_layout.h"

#include <algorithm>

#include "console/surface.h"

namespace gaikaku {

namespace {

// Device pixels per window coordinate along one axis (1 where SDL reports nothing sensible).
float DeviceScale(int window, int output) {
  // The cast comes before the division to keep fractions: 1366 / 683 gives 2.0, and 3 / 2 would
  // give 1.5 rather than 1. The check also prevents a division by zero.
  return window > 0 && output > 0 ? static_cast<float>(output) / static_cast<float>(window) : 1.0F;
}

}  // namespace

PictureLayout LayOutPicture(Size output) {
  PictureLayout layout;
  layout.fit = FitPicture(output.width, output.height);
  // Half of what the picture leaves free: (1366 - 1228) / 2 = 69. A picture larger than the output
  // starts at 0.
  layout.x = std::max(0, (output.width - layout.fit.width) / 2);
  layout.y = std::max(0, (output.height - layout.fit.height) / 2);
  return layout;
}

Size InitialWindowSize(Size usable) {
  // Multiplying first loses less to rounding: 1422 * 9 / 10 is 1279, while 1422 / 10 * 9 is 1278.
  const PictureFit fit = FitPicture(usable.width * 9 / 10, usable.height * 9 / 10);
  return {std::max(fit.width, kSurfaceWidth), std::max(fit.height, kSurfaceHeight)};
}

Point WindowToPicture(float windowX, float windowY, Size window, Size output,
                      const PictureLayout& layout) {
  // Without a picture each point counts as off it.
  if (layout.fit.width <= 0 || layout.fit.height <= 0) return {-1, -1};
  const float deviceX = windowX * DeviceScale(window.width, output.width);
  const float deviceY = windowY * DeviceScale(window.height, output.height);
  // The bar is taken off in device pixels before scaling: (683 - 69) * 640 / 1228 = 320.
  return {(deviceX - static_cast<float>(layout.x)) * kSurfaceWidth / static_cast<float>(layout.fit.width),
          (deviceY - static_cast<float>(layout.y)) * kSurfaceHeight / static_cast<float>(layout.fit.height)};
}

// A length has no position, so the bars do not matter.
float WindowLengthInPicture(float windowPixels, Size window, Size output, const PictureLayout& layout) {
  if (layout.fit.width <= 0) return 0;
  return windowPixels * DeviceScale(window.width, output.width) * kSurfaceWidth /
         static_cast<float>(layout.fit.width);
}

}  // namespace gaikaku
