// Where the picture stands in a window, the window's first size, and window points on the picture.
#pragma once

#include "console/console.h"
#include "window/picture_fit.h"

namespace gaikaku {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The picture's place in an area of device pixels: FitPicture's size, centred, on whole device
// pixels, with black bars around it.
struct PictureLayout {
  PictureFit fit;
  int x = 0;  // top-left corner, device pixels from the area's corner
  int y = 0;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};
PictureLayout LayOutPicture(Size output);

// The window's size when it opens: the picture's size by the scaling rule within 90 % of the
// desktop's usable area, and never smaller than the picture itself.
Size InitialWindowSize(Size usable);

// A window as the window session sees it: the area the picture is placed in, in device pixels,
// and the units the platform reports pointer positions in.
struct WindowGeometry {
  Size output;                 // device pixels of the picture's area
  float devicePerUnit = 1;     // device pixels per unit of a pointer position
  float devicePerLogical = 1;  // device pixels per logical pixel (96 DPI, a CSS px): sizes a fingertip
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// The picture point under the window pixel (x, y), in pointer units from the area's corner: the
// pixel's centre is taken. Off the picture it lies outside 640 x 400; with no picture on show
// (an area of zero size) it is not a number.
Point PointerOnPicture(float x, float y, const WindowGeometry& geometry, const PictureLayout& layout);

// `logicalPixels` logical pixels as picture pixels, as the picture is shown now; not a number
// with no picture on show.
float LogicalLengthOnPicture(float logicalPixels, const WindowGeometry& geometry,
                             const PictureLayout& layout);

}  // namespace gaikaku
