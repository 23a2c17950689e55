// Drawing the picture and its status strip into a window's pixels, only where they changed.
#include "window/window_pixels.h"

#include <algorithm>

#include "window/palette_pixels.h"
#include "window/status_strip.h"

namespace gaikaku {

void WindowPixels::Attach(const PictureFit& fit, std::uint32_t* pixels, std::size_t pitch) {
  if (!reduction_ || !(reduction_->fit() == fit)) reduction_.emplace(fit);
  pixels_ = pixels;
  pitch_ = pitch;
  drawn_ = false;
  strip_ = LayOutStrip(status_, fit).rows;
}

void WindowPixels::Detach() {
  pixels_ = nullptr;
  drawn_ = false;
}

RowSpan WindowPixels::ShowFrame(const Frame& frame) {
  if (pixels_ == nullptr) return {};
  const RowSpan changed = drawn_ ? ChangedRows(*frame_, frame) : RowSpan{0, kSurfaceHeight};
  if (changed.empty()) return {};
  *frame_ = frame;
  drawn_ = true;
  return Draw(reduction_->DeviceRows(changed));
}

RowSpan WindowPixels::ShowStatus(std::string_view text) {
  if (text == status_) return {};
  const RowSpan before = strip_;
  status_ = std::string(text);
  strip_ = reduction_ ? LayOutStrip(status_, reduction_->fit()).rows : RowSpan{};
  if (pixels_ == nullptr || !drawn_) return {};  // the strip comes with the first frame
  return Draw(Joined(before, strip_));  // the picture back under the old strip, the new one over it
}

RowSpan WindowPixels::Draw(RowSpan rows) {
  const PictureFit& fit = reduction_->fit();
  rows = {std::max(rows.first, 0), std::min(rows.end, fit.height)};
  if (rows.empty()) return {};
  // The strip is drawn whole or not at all.
  const bool strip = Overlap(rows, strip_);
  if (strip) rows = Joined(rows, strip_);
  const std::span<std::uint32_t> out(pixels_, static_cast<std::size_t>(fit.height - 1) * pitch_ +
                                                  static_cast<std::size_t>(fit.width));
  ReduceToArgb(*reduction_, *frame_, out, pitch_, rows);
  if (strip) DrawStrip(status_, fit, out, pitch_, Argb(kStripGround), Argb(kStripInk));
  return rows;
}

}  // namespace gaikaku
