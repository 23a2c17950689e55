// Where the picture stands in the desktop window, and window points as picture pixels.
#pragma once

#include "console/console.h"
#include "console/picture_fit.h"

namespace gaikaku {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The picture's place in the renderer's output (device pixels): FitPicture's size, centred,
// on whole device pixels, with black bars around it.
struct PictureLayout {
  PictureFit fit;
  int x = 0;  // top-left corner, device pixels
  int y = 0;
};
PictureLayout LayOutPicture(Size output);

// The window's size when it opens: the picture's size by the scaling rule within 90 % of the
// desktop's usable area, and never smaller than the picture itself.
Size InitialWindowSize(Size usable);

// A point of the window (SDL's window coordinates, which on a high-density screen are fewer
// than the output's device pixels) in picture pixels; off the picture it lies outside 640 x 400.
Point WindowToPicture(float windowX, float windowY, Size window, Size output,
                      const PictureLayout& layout);

// A length of `windowPixels` window coordinates in picture pixels, as the picture is shown now.
float WindowLengthInPicture(float windowPixels, Size window, Size output, const PictureLayout& layout);

}  // namespace gaikaku
