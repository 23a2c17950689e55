// Sharp scaling done in the program: exact at whole multiples, and at other sizes no edge
// softer than one device pixel, whatever the system's own filters do.
#include <gtest/gtest.h>

#include <algorithm>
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

// The reduction as first written, one device pixel at a time from its four frame pixels: the
// rule the fast reduction must give bit for bit.
std::vector<std::uint32_t> ReduceByPixel(const Frame& frame, const PictureFit& fit) {
  const int scale = std::max(fit.wholeScale, 1);
  const std::vector<ReductionTap> columns = ReductionTaps(fit.width, kSurfaceWidth, scale);
  const std::vector<ReductionTap> rows = ReductionTaps(fit.height, kSurfaceHeight, scale);
  std::vector<std::uint32_t> out;
  out.reserve(columns.size() * rows.size());
  for (const ReductionTap row : rows) {
    for (const ReductionTap column : columns) {
      const auto at = [&](int y, int x) { return kPalette[PaletteIndex(frame[static_cast<std::size_t>(y * kSurfaceWidth + x)])]; };
      const Rgb a = at(row.first, column.first), b = at(row.first, column.second);
      const Rgb c = at(row.second, column.first), d = at(row.second, column.second);
      const std::uint32_t wx = column.weight, wy = row.weight;
      const std::uint32_t wa = (256 - wx) * (256 - wy), wb = wx * (256 - wy), wc = (256 - wx) * wy, wd = wx * wy;
      const auto blend = [&](std::uint8_t pa, std::uint8_t pb, std::uint8_t pc, std::uint8_t pd) {
        return static_cast<std::uint8_t>((pa * wa + pb * wb + pc * wc + pd * wd + 32768) >> 16);
      };
      out.push_back(Argb(Rgb{blend(a.r, b.r, c.r, d.r), blend(a.g, b.g, c.g, d.g), blend(a.b, b.b, c.b, d.b)}));
    }
  }
  return out;
}

// Every byte of a frame at random: all sixteen colours next to each other, and the high bits a
// palette number ignores.
std::unique_ptr<Frame> Noise(std::uint32_t seed) {
  auto frame = std::make_unique<Frame>();
  for (std::uint8_t& p : *frame) {
    seed = seed * 1664525U + 1013904223U;
    p = static_cast<std::uint8_t>(seed >> 24);
  }
  return frame;
}

// Over the fits of many window sizes (whole, sharp and smooth), on a noisy frame and a lesson-like
// one, the fast reduction gives the pixels of the first one exactly; a reduction used twice gives
// the same pixels again, and a pitch wider than the picture leaves the bytes between rows alone.
TEST(SharpReduction, GivesThePixelsOfTheBlendOfFourPixelsExactly) {
  const auto noise = Noise(7);
  const auto pattern = Pattern();
  std::vector<PictureFit> fits;
  for (int w = 320; w <= 2600; w += 157) {
    for (const int h : {200, 399, 480, 768, 800, 1080, 1440}) fits.push_back(FitPicture(w, h));
  }
  int kinds[3] = {};
  for (const PictureFit& fit : fits) {
    if (fit.width <= 0 || fit.height <= 0) continue;
    ++kinds[static_cast<int>(fit.kind)];
    const SharpReduction reduction(fit);
    for (const Frame* frame : {noise.get(), pattern.get()}) {
      const std::vector<std::uint32_t> expected = ReduceByPixel(*frame, fit);
      const std::size_t pitch = static_cast<std::size_t>(fit.width) + 3;
      std::vector<std::uint32_t> out(pitch * static_cast<std::size_t>(fit.height), 0xdeadbeefU);
      for (int pass = 0; pass < 2; ++pass) {
        reduction.Reduce<Argb>(*frame, out, pitch);
        for (int y = 0; y < fit.height; ++y) {
          const auto got = out.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * pitch);
          const auto want = expected.begin() + static_cast<std::ptrdiff_t>(y) * fit.width;
          const auto [at, _] = std::mismatch(want, want + fit.width, got);
          ASSERT_EQ(at, want + fit.width) << fit.width << "x" << fit.height << " differs at " << at - want << ","
                                          << y << ", pass " << pass;
          ASSERT_TRUE(std::all_of(got + fit.width, got + static_cast<std::ptrdiff_t>(pitch),
                                  [](std::uint32_t p) { return p == 0xdeadbeefU; }))
              << fit.width << "x" << fit.height << ": a pixel written between rows " << y;
        }
      }
    }
  }
  for (const int count : kinds) EXPECT_GT(count, 0) << "every kind of fit is tried";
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
