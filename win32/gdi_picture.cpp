// Painting the frame with GDI: the palette DIB, the program's own sharp reduction blitted 1:1, the bars.
#include "win32/gdi_picture.h"

#include <cstddef>

#include "console/palette.h"

namespace gaikaku {

// Brings a palette frame onto a window's DC by one of three routes: a direct stretch for whole
// scales, a cached 32-bit reduction for sharp ones, and a HALFTONE stretch for the rest or when
// that cache cannot be made. Upload only marks the cache stale; the next sharp Paint refills it
// through At, so several uploads between two paints cost one reduction. A different fit makes At
// drop the bitmap and build a new one.
HDC ReducedFrame::At(HDC screen, const PictureFit& fit, const Frame& frame) {
  if (dc_ == nullptr || !reduction_ || !(reduction_->fit() == fit)) {
    Release();
    if (!Create(screen, fit)) return nullptr;
  }
  if (!current_) {
    GdiFlush();  // GDI may still be reading the section
    reduction_->Reduce<Argb>(frame, {pixels_, static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height)},
                             static_cast<std::size_t>(fit.width));
    current_ = true;
  }
  return dc_;
}

bool ReducedFrame::Create(HDC screen, const PictureFit& fit) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = fit.width;
  info.bmiHeader.biHeight = -fit.height;  // rows top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;         // B, G, R, unused: Argb's word in memory
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(screen);
  // Either handle may exist without the other here; Release checks each for null, so a half-made
  // pair is freed too.
  if (bitmap_ == nullptr || dc_ == nullptr || bits == nullptr) {
    Release();
    return false;
  }
  // The DC's first bitmap is kept because Release must select it back: a bitmap still selected
  // into a DC cannot be deleted.
  previous_ = SelectObject(dc_, bitmap_);
  pixels_ = static_cast<std::uint32_t*>(bits);
  reduction_.emplace(fit);
  current_ = false;
  return true;
}

void ReducedFrame::Release() {
  if (dc_ != nullptr) {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  pixels_ = nullptr;
  reduction_.reset();
  current_ = false;
}

GdiPicture::GdiPicture() : frame_(std::make_unique<Frame>()), info_{} {
  info_.header.biSize = sizeof(BITMAPINFOHEADER);
  info_.header.biWidth = kSurfaceWidth;
  info_.header.biHeight = -kSurfaceHeight;
  info_.header.biPlanes = 1;
  info_.header.biBitCount = 8;
  info_.header.biCompression = BI_RGB;
  // Zero would mean 256 colours at 8 bits, and GDI would read past the 16 entries of the table.
  info_.header.biClrUsed = static_cast<DWORD>(info_.colours.size());
  for (std::size_t i = 0; i < info_.colours.size(); ++i) {
    info_.colours[i] = RGBQUAD{kPalette[i].b, kPalette[i].g, kPalette[i].r, 0};
  }
}

void GdiPicture::Upload(const Frame& frame) {
  *frame_ = frame;
  reduced_.FrameChanged();
}

void GdiPicture::Paint(HDC dc, const RECT& client, const PictureLayout& layout) {
  const int width = layout.fit.width;
  const int height = layout.fit.height;
  // Black bars around the picture.
  const int saved = SaveDC(dc);
  // Cuts the picture out of the clip region, so the fill reaches only the bars and the picture
  // does not flash black.
  ExcludeClipRect(dc, layout.x, layout.y, layout.x + width, layout.y + height);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Brings the old clip region back; with the cut still in force the blits below would draw
  // nothing.
  RestoreDC(dc, saved);
  if (width <= 0 || height <= 0) return;

  if (layout.fit.kind == ScaleKind::Whole) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, layout.x, layout.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight,
                  frame_->data(), Info(), DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  if (layout.fit.kind == ScaleKind::Sharp) {
    if (const HDC reduced = reduced_.At(dc, layout.fit, *frame_)) {
      BitBlt(dc, layout.x, layout.y, width, height, reduced, 0, 0, SRCCOPY);
      return;
    }
  }
  // Reduced smoothly: an area smaller than the picture, or no room for the reduced one.
  SetStretchBltMode(dc, HALFTONE);
  // Windows asks for the brush origin to be set after HALFTONE is chosen, or brushes may be
  // misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, layout.x, layout.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight,
                frame_->data(), Info(), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace gaikaku
