// Sharp scaling done in the program: exact at whole multiples, and at other sizes no edge
// softer than one device pixel, whatever the system's own filters do.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "console/palette.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "window/sharp_reduction.h"

namespace gaikaku {
namespace {

std::vector<std::uint32_t> Reduce(const Frame& frame, const PictureFit& fit) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
  SharpReduction(fit).Reduce<Argb>(frame, out, static_cast<std::size_t>(fit.width));
  return out;
}

// A frame of palette numbers in stripes and blocks, with one-pixel lines.
std::unique_ptr<Frame> Pattern() {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      std::uint8_t c = static_cast<std::uint8_t>((x / 40 + y / 25) % 16);
      if (x % 97 == 0 || y % 61 == 0) c = 15;
      (*frame)[static_cast<std::size_t>(y * kSurfaceWidth + x)] = c;
    }
  }
  return frame;
}

TEST(SharpReduction, WholeMultiplesArePixelForPixel) {
  const auto frame = Pattern();
  for (const PictureFit& fit : {FitPicture(640, 400), FitPicture(1280, 800), FitPicture(1920, 1200)}) {
    ASSERT_EQ(fit.kind, ScaleKind::Whole);
    const std::vector<std::uint32_t> out = Reduce(*frame, fit);
    const int s = fit.wholeScale;
    for (int y = 0; y < fit.height; ++y) {
      for (int x = 0; x < fit.width; ++x) {
        const std::uint8_t c = (*frame)[static_cast<std::size_t>((y / s) * kSurfaceWidth + x / s)];
        ASSERT_EQ(out[static_cast<std::size_t>(y * fit.width + x)], Argb(kPalette[c])) << x << "," << y;
      }
    }
  }
}

// At the classrooms' sharp sizes: where the frame is one colour around a device pixel's sample,
// the pixel is that colour exactly; a one-pixel line is never spread over more device pixels
// than its enlarged width plus one on each side.
TEST(SharpReduction, AtSharpSizesEdgesSoftenByOneDevicePixelAtMost) {
  for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
    const PictureFit fit = FitPicture(w, h);
    ASSERT_EQ(fit.kind, ScaleKind::Sharp) << w;
    auto frame = std::make_unique<Frame>();
    const int line = 321;
    for (int y = 0; y < kSurfaceHeight; ++y) (*frame)[static_cast<std::size_t>(y * kSurfaceWidth + line)] = 15;
    const std::vector<std::uint32_t> out = Reduce(*frame, fit);
    const int row = fit.height / 2;
    int touched = 0;
    int fullyWhite = 0;
    for (int x = 0; x < fit.width; ++x) {
      const std::uint32_t p = out[static_cast<std::size_t>(row * fit.width + x)];
      if (p != Argb(kPalette[0])) ++touched;
      if (p == Argb(kPalette[15])) ++fullyWhite;
    }
    const double devicePerPixel = static_cast<double>(fit.width) / kSurfaceWidth;
    EXPECT_GE(touched, 1) << w;
    EXPECT_LE(touched, static_cast<int>(devicePerPixel) + 2) << w;
    EXPECT_LE(touched - fullyWhite, 2) << w;  // one soft device pixel on each side at most

    // A block of one colour is that colour inside.
    const auto pattern = Pattern();
    const std::vector<std::uint32_t> blocks = Reduce(*pattern, fit);
    const int bx = static_cast<int>(200.0 * devicePerPixel);  // inside the block x 200-239, y 100-121
    const int by = static_cast<int>(110.0 * fit.height / kSurfaceHeight);
    const std::uint8_t c = (*pattern)[110 * kSurfaceWidth + 205];
    EXPECT_EQ(blocks[static_cast<std::size_t>(by * fit.width + bx + 4)], Argb(kPalette[c])) << w;
  }
}

TEST(ReductionTaps, SampleBetweenTheTwoNearestPixelsOfTheEnlargedPicture) {
  // 1024 device pixels over 640 enlarged twice: pixel i samples 1.25 i + 0.125 enlarged pixels.
  const std::vector<ReductionTap> taps = ReductionTaps(1024, 640, 2);
  ASSERT_EQ(taps.size(), 1024U);
  EXPECT_EQ(taps[0], (ReductionTap{0, 0, 32}));      // 0.125: both enlarged pixels 0 and 1 repeat frame pixel 0
  EXPECT_EQ(taps[1], (ReductionTap{0, 1, 96}));      // 1.375: enlarged 1 and 2, frame 0 and 1
  EXPECT_EQ(taps[2], (ReductionTap{1, 1, 160}));     // 2.625
  EXPECT_EQ(taps[3], (ReductionTap{1, 2, 224}));     // 3.875: enlarged 3 and 4, frame 1 and 2
  EXPECT_EQ(taps[1023], (ReductionTap{639, 639, 224}));  // 1278.875: the last frame pixel twice
  // Whole multiples sample each enlarged pixel's centre, with no neighbour's share.
  const std::vector<ReductionTap> whole = ReductionTaps(1280, 640, 2);
  EXPECT_EQ(whole[3], (ReductionTap{1, 2, 0}));
  EXPECT_EQ(whole[1279], (ReductionTap{639, 639, 0}));  // clamped at the end
  EXPECT_TRUE(ReductionTaps(0, 640, 2).empty());
}

}  // namespace
}  // namespace gaikaku
