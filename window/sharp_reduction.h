// Sharp scaling done in the program: nearest neighbour to FitPicture's whole multiple, then a
// linear reduction to the exact size, into 32-bit window pixels. The same on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/surface.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "window/row_span.h"

namespace gaikaku {

// For one axis of the reduced picture: each device pixel's two nearest pixels of the enlarged
// picture, as the frame's pixels they repeat, and the weight of the second (0 to 256).
struct ReductionTap {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  std::uint16_t weight = 0;
  friend bool operator==(const ReductionTap&, const ReductionTap&) = default;
};

// The taps of `size` device pixels over `frameSize` frame pixels enlarged `scale` times: the
// centre of device pixel i samples the enlarged picture at (i + 0.5) * enlarged / size - 0.5,
// between its two nearest pixels (clamped at the ends), as bilinear filtering does.
std::vector<ReductionTap> ReductionTaps(int size, int frameSize, int scale);

// Writes the frame reduced to `fit` (a Sharp fit; Whole and Smooth fits too, by the same rule)
// into rows of fit.width pixels, `pitch` pixels apart, in `Pixel`'s format. The taps are made
// once per fit and kept by the caller.
class SharpReduction {
 public:
  explicit SharpReduction(const PictureFit& fit);
  const PictureFit& fit() const { return fit_; }

  template <PixelFormat Pixel>
  void Reduce(const Frame& frame, std::span<std::uint32_t> out, std::size_t pitch) const {
    Reduce<Pixel>(frame, out, pitch, {0, fit_.height});
  }
  // The device rows `rows` alone (clipped to the fit); `out` still starts at device row 0.
  template <PixelFormat Pixel>
  void Reduce(const Frame& frame, std::span<std::uint32_t> out, std::size_t pitch, RowSpan rows) const;

  // The device rows that take anything from the frame rows `frameRows`: all that change when
  // only those frame rows do.
  RowSpan DeviceRows(RowSpan frameRows) const;

 private:
  PictureFit fit_;
  std::vector<ReductionTap> columns_;
  std::vector<ReductionTap> rows_;
  // For each frame pixel i (and kSurfaceWidth), the first device column whose first pixel is at
  // least i, and the first whose second pixel is: the columns [firstFrom_[i], secondFrom_[j])
  // take both their pixels from frame pixels i to j - 1.
  std::vector<std::uint16_t> firstFrom_;
  std::vector<std::uint16_t> secondFrom_;
};

// Reduce<Argb> of the rows `rows`, with the wider vector instructions where the processor has
// them (chosen when the program starts; the same pixels either way).
void ReduceToArgb(const SharpReduction& reduction, const Frame& frame, std::span<std::uint32_t> out,
                  std::size_t pitch, RowSpan rows);

}  // namespace gaikaku

#include "window/sharp_reduction_impl.h"
