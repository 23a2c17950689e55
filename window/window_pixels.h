// The picture in a window's own pixels: the frame scaled by the program (SharpReduction, for
// every fit), the session's status strip over it, and which rows changed since they were last shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "window/picture_fit.h"
#include "window/row_span.h"
#include "window/sharp_reduction.h"

namespace gaikaku {

// Each call returns the picture's device rows it changed (from the picture's top row), the rows
// a window must send to the screen; nothing else of the pixels is touched. Pixels are Argb words.
class WindowPixels {
 public:
  WindowPixels() : frame_(std::make_unique<Frame>()) {}

  // From now on the picture goes into `pixels`: rows of fit.width words, `pitch` words apart,
  // which hold nothing of it yet (the next frame is drawn whole).
  void Attach(const PictureFit& fit, std::uint32_t* pixels, std::size_t pitch);
  void Detach();
  bool AttachedAt(const PictureFit& fit) const { return pixels_ != nullptr && reduction_ && reduction_->fit() == fit; }

  // The frame to show: only the device rows its changed rows reach are drawn again.
  RowSpan ShowFrame(const Frame& frame);
  // The status to tell over the picture (empty: none).
  RowSpan ShowStatus(std::string_view text);

  const std::string& status() const { return status_; }
  // The rows the strip covers now (empty: no strip).
  RowSpan strip() const { return strip_; }

 private:
  RowSpan Draw(RowSpan rows);

  std::optional<SharpReduction> reduction_;
  std::uint32_t* pixels_ = nullptr;
  std::size_t pitch_ = 0;
  std::unique_ptr<Frame> frame_;  // what the pixels show
  bool drawn_ = false;            // whether they show it
  std::string status_;
  RowSpan strip_;
};

}  // namespace gaikaku
