// Painting the frame with GDI: the program's own scaled pixels blitted 1:1 (or the palette DIB
// stretched smoothly below 1x), the bars.
#include "win32/gdi_picture.h"

#include <cstddef>

#include "console/palette.h"

namespace gaikaku {

bool ScaledFrame::Show(const Frame& frame, const PictureFit& fit, RowSpan& changed) {
  if (dc_ == nullptr || !pixels_.AttachedAt(fit)) {
    Release();
    if (!Create(fit)) return false;
  }
  GdiFlush();  // GDI may still be reading the section
  changed = pixels_.ShowFrame(frame);
  return true;
}

RowSpan ScaledFrame::ShowStatus(std::string_view text) {
  if (dc_ != nullptr) GdiFlush();
  return pixels_.ShowStatus(text);
}

bool ScaledFrame::Create(const PictureFit& fit) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = fit.width;
  info.bmiHeader.biHeight = -fit.height;  // rows top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;         // B, G, R, unused: Argb's word in memory
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(nullptr);
  if (bitmap_ == nullptr || dc_ == nullptr || bits == nullptr) {
    Release();
    return false;
  }
  previous_ = SelectObject(dc_, bitmap_);
  pixels_.Attach(fit, static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(fit.width));
  return true;
}

void ScaledFrame::Release() {
  pixels_.Detach();
  if (dc_ != nullptr) {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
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

RECT GdiPicture::Rows(RowSpan rows) const {
  if (rows.empty()) return RECT{0, 0, 0, 0};
  return RECT{layout_.x, layout_.y + rows.first, layout_.x + layout_.fit.width, layout_.y + rows.end};
}

Repaint GdiPicture::Show(const Frame& frame, const PictureLayout& layout) {
  const bool moved = !(layout == layout_);
  layout_ = layout;
  *frame_ = frame;
  RowSpan changed;
  const bool wasScaled = scaled_;
  scaled_ = layout.fit.kind != ScaleKind::Smooth && layout.fit.width > 0 &&
            scaledFrame_.Show(frame, layout.fit, changed);
  // A new place, or a way of painting that changed: the whole client area, bars and all.
  if (moved || !scaled_ || !wasScaled) return {.whole = true};
  return {.rows = Rows(changed)};
}

Repaint GdiPicture::ShowStatus(std::string_view text) {
  const RowSpan rows = scaledFrame_.ShowStatus(text);
  return {.rows = scaled_ ? Rows(rows) : RECT{0, 0, 0, 0}};
}

void GdiPicture::Paint(HDC dc, const RECT& client) {
  const PictureLayout& layout = layout_;
  const int width = layout.fit.width;
  const int height = layout.fit.height;
  // Black bars around the picture.
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, layout.x, layout.y, layout.x + width, layout.y + height);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, saved);
  if (width <= 0 || height <= 0) return;

  if (scaled_ && scaledFrame_.dc() != nullptr) {
    BitBlt(dc, layout.x, layout.y, width, height, scaledFrame_.dc(), 0, 0, SRCCOPY);
    return;
  }
  // Reduced smoothly: an area smaller than the picture, or no room for the scaled one.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, layout.x, layout.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight,
                frame_->data(), Info(), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace gaikaku
