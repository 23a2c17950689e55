// The picture in the Windows window: the program's scaled pixels in a DIB, painted by GDI where the layout says.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/surface.h"
#include "window/placement.h"
#include "window/row_span.h"
#include "window/window_pixels.h"

namespace gaikaku {

// The picture scaled by the program itself (the same pixels on Windows and under wine, whatever
// GDI's filters do), with the status strip over it, in a 32-bit DIB of the fit's size, blitted 1:1.
class ScaledFrame {
 public:
  ScaledFrame() = default;
  ScaledFrame(const ScaledFrame&) = delete;
  ScaledFrame& operator=(const ScaledFrame&) = delete;
  ~ScaledFrame() { Release(); }

  // Draws `frame` at `fit` (a DIB of that size made when the fit changes); the picture's rows
  // that changed. False (and nothing drawn) when GDI has no room for the DIB.
  bool Show(const Frame& frame, const PictureFit& fit, RowSpan& changed);
  RowSpan ShowStatus(std::string_view text);
  // The memory DC holding the pixels, or nullptr before the first Show.
  HDC dc() const { return dc_; }

 private:
  bool Create(const PictureFit& fit);
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  WindowPixels pixels_;
};

// What of the client area must be painted again.
struct Repaint {
  bool whole = false;  // all of it, bars and all
  RECT rows{0, 0, 0, 0};  // else these rows of the picture (empty: nothing)
};

// Paints frames by FitPicture's kind: whole-number and "sharp" scales by the program's own
// pixels (nearest to the whole multiple, linear down to the exact size, exactly nearest at a whole
// number); below 640 x 400 smoothly (HALFTONE). Black bars around the picture.
class GdiPicture {
 public:
  GdiPicture();

  // Takes `frame` to show at `layout` (a WM_PAINT may come at any time): what to paint again.
  Repaint Show(const Frame& frame, const PictureLayout& layout);
  // The status strip over the picture (empty: none): what to paint again.
  Repaint ShowStatus(std::string_view text);
  // Paints the client area `client` of `dc`: the picture where the layout puts it, black around.
  void Paint(HDC dc, const RECT& client);

 private:
  // The frame as an 8-bit DIB: rows top down, as the frame holds them, and the palette as its
  // colour table, so that GDI shows the palette numbers as they are, with no conversion.
  struct PaletteBitmapInfo {
    BITMAPINFOHEADER header;
    std::array<RGBQUAD, 16> colours;
  };
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info_); }
  RECT Rows(RowSpan rows) const;

  std::unique_ptr<Frame> frame_;
  PaletteBitmapInfo info_;
  PictureLayout layout_;
  bool scaled_ = false;  // whether scaledFrame_ holds the picture at layout_
  ScaledFrame scaledFrame_;
};

}  // namespace gaikaku
