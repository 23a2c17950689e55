// The picture in the Windows window: the frame as an 8-bit DIB, painted by GDI where the layout says.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/surface.h"
#include "window/placement.h"
#include "window/sharp_reduction.h"

namespace gaikaku {

// The picture reduced sharply by the program itself (the same pixels on Windows and under
// wine, whatever GDI's filters do), in a 32-bit DIB of the fit's size, blitted 1:1.
class ReducedFrame {
 public:
  ReducedFrame() = default;
  ReducedFrame(const ReducedFrame&) = delete;
  ReducedFrame& operator=(const ReducedFrame&) = delete;
  ~ReducedFrame() { Release(); }

  // A memory DC holding `frame` reduced to `fit`, or nullptr when GDI has no room for it.
  HDC At(HDC screen, const PictureFit& fit, const Frame& frame);
  void FrameChanged() { current_ = false; }

 private:
  bool Create(HDC screen, const PictureFit& fit);
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::optional<SharpReduction> reduction_;
  bool current_ = false;
};

// Paints frames by FitPicture's kind: a whole-number scale by nearest neighbour; "sharp" by the
// program's own reduction (nearest to the whole multiple, linear down to the exact size); below
// 640 x 400 smoothly (HALFTONE). Black bars around the picture.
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
  ReducedFrame reduced_;
};

}  // namespace gaikaku
