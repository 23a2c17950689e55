// The picture in the Windows window: the frame as an 8-bit DIB, painted by GDI where the layout says.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "console/surface.h"
#include "window/placement.h"

namespace gaikaku {

// The frame enlarged by a whole multiple, off screen: the first half of sharp scaling.
class EnlargedFrame {
 public:
  EnlargedFrame() = default;
  EnlargedFrame(const EnlargedFrame&) = delete;
  EnlargedFrame& operator=(const EnlargedFrame&) = delete;
  ~EnlargedFrame() { Release(); }

  // A memory DC holding `frame` (drawn through `info`) at `scale` times, or nullptr when GDI
  // has no room for it.
  HDC At(HDC screen, int scale, const Frame& frame, const BITMAPINFO* info);
  void FrameChanged() { current_ = false; }

 private:
  bool Create(HDC screen, int scale);
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int scale_ = 0;
  bool current_ = false;
};

// Paints frames by FitPicture's kind: a whole-number scale by nearest neighbour; "sharp", from
// the enlarged frame smoothly (HALFTONE) down to the exact size; below 640 x 400 smoothly. Black
// bars around the picture.
class GdiPicture {
 public:
  GdiPicture();

  // Keeps a copy of `frame` to paint from (a WM_PAINT may come at any time).
  void Upload(const Frame& frame);
  // Paints the client area `client` of `dc`: the picture where `layout` puts it, black around.
  void Paint(HDC dc, const RECT& client, const PictureLayout& layout);

 private:
  // The frame as an 8-bit DIB: rows top down, as the frame holds them, and the palette as its
  // colour table, so that GDI shows the palette numbers as they are, with no conversion.
  struct PaletteBitmapInfo {
    BITMAPINFOHEADER header;
    std::array<RGBQUAD, 16> colours;
  };
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info_); }

  std::unique_ptr<Frame> frame_;
  PaletteBitmapInfo info_;
  EnlargedFrame enlarged_;
};

}  // namespace gaikaku
