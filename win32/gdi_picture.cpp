// Painting the frame with GDI: the palette DIB, the enlarged frame for sharp scaling, the bars.
#include "win32/gdi_picture.h"

#include <cstddef>

#include "console/palette.h"

namespace gaikaku {

HDC EnlargedFrame::At(HDC screen, int scale, const Frame& frame, const BITMAPINFO* info) {
  if (scale != scale_ || dc_ == nullptr) {
    Release();
    if (!Create(screen, scale)) return nullptr;
  }
  if (!current_) {
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchDIBits(dc_, 0, 0, kSurfaceWidth * scale, kSurfaceHeight * scale, 0, 0, kSurfaceWidth,
                  kSurfaceHeight, frame.data(), info, DIB_RGB_COLORS, SRCCOPY);
    current_ = true;
  }
  return dc_;
}

bool EnlargedFrame::Create(HDC screen, int scale) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSurfaceWidth * scale;
  info.bmiHeader.biHeight = -kSurfaceHeight * scale;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(screen);
  if (bitmap_ == nullptr || dc_ == nullptr) {
    Release();
    return false;
  }
  previous_ = SelectObject(dc_, bitmap_);
  scale_ = scale;
  current_ = false;
  return true;
}

void EnlargedFrame::Release() {
  if (dc_ != nullptr) {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  scale_ = 0;
  current_ = false;
}

GdiPicture::GdiPicture() : frame_(std::make_unique<Frame>()), info_{} {
  info_.header.biSize = sizeof(BITMAPINFOHEADER);
  info_.header.biWidth = kSurfaceWidth;
  info_.header.biHeight = -kSurfaceHeight;
  info_.header.biPlanes = 1;
  info_.header.biBitCount = 8;
  info_.header.biCompression = BI_RGB;
  info_.header.biClrUsed = static_cast<DWORD>(info_.colours.size());
  for (std::size_t i = 0; i < info_.colours.size(); ++i) {
    info_.colours[i] = RGBQUAD{kPalette[i].b, kPalette[i].g, kPalette[i].r, 0};
  }
}

void GdiPicture::Upload(const Frame& frame) {
  *frame_ = frame;
  enlarged_.FrameChanged();
}

void GdiPicture::Paint(HDC dc, const RECT& client, const PictureLayout& layout) {
  const int width = layout.fit.width;
  const int height = layout.fit.height;
  // Black bars around the picture.
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, layout.x, layout.y, layout.x + width, layout.y + height);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, saved);
  if (width <= 0 || height <= 0) return;

  if (layout.fit.kind == ScaleKind::Whole) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, layout.x, layout.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight,
                  frame_->data(), Info(), DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  // Reduced smoothly: from the enlarged frame (sharp), or from the frame itself when the area
  // is smaller than the picture or there is no room for the enlarged one.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  const int scale = layout.fit.wholeScale;
  if (layout.fit.kind == ScaleKind::Sharp) {
    if (const HDC enlarged = enlarged_.At(dc, scale, *frame_, Info())) {
      StretchBlt(dc, layout.x, layout.y, width, height, enlarged, 0, 0, kSurfaceWidth * scale,
                 kSurfaceHeight * scale, SRCCOPY);
      return;
    }
  }
  StretchDIBits(dc, layout.x, layout.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight,
                frame_->data(), Info(), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace gaikaku
