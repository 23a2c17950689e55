// Clipped rasterising of lines, discs and glyphs into a plane of palette numbers.
#include "console/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "console/font.h"
#include "console/utf8.h"

namespace gaikaku {

namespace {

// Endpoints farther out than this are first clipped in real arithmetic, so that the integer
// stepping below works on small numbers only.
constexpr double kNearLimit = 1 << 29;
constexpr double kClipMargin = 4096;

void Plot(Frame& plane, long long x, long long y, std::uint8_t color) {
  if (x < 0 || y < 0 || x >= kSurfaceWidth || y >= kSurfaceHeight) return;
  plane[static_cast<std::size_t>(y * kSurfaceWidth + x)] = color;
}

long long RoundToPixel(double v) { return static_cast<long long>(std::floor(v + 0.5)); }

// floor((2n + d) / 2d) for d > 0: n / d rounded to nearest, halves upwards.
long long RoundedQuotient(long long n, long long d) {
  const long long num = 2 * n + d;
  const long long den = 2 * d;
  long long q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return q;
}

// Liang-Barsky: cuts the segment to the box; false when nothing of it lies inside. An end that
// is cut lies exactly on the box side that cut it, and an uncut end keeps its value, so huge
// axis-parallel lines lose nothing to cancellation.
bool ClipToBox(double& x0, double& y0, double& x1, double& y1, double lo_x, double lo_y,
               double hi_x, double hi_y) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo_x, hi_x - x0, y0 - lo_y, hi_y - y0};
  const double side[4] = {lo_x, hi_x, lo_y, hi_y};
  double t0 = 0;
  double t1 = 1;
  int enter = -1;  // the side that cut the start, if any
  int leave = -1;  // the side that cut the end, if any
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0 && t > t0) {
      t0 = t;
      enter = i;
    } else if (p[i] > 0 && t < t1) {
      t1 = t;
      leave = i;
    }
    if (t0 > t1) return false;
  }
  // The point at t, with the coordinate of the cutting side taken exactly from the side.
  const auto cut = [&](int by, double t, double& x, double& y) {
    x = by < 2 ? side[by] : x0 + t * dx;
    y = by < 2 ? y0 + t * dy : side[by];
  };
  if (leave >= 0) cut(leave, t1, x1, y1);
  if (enter >= 0) cut(enter, t0, x0, y0);
  return true;
}

// Steps along the major axis over its visible range only; the minor coordinate of each pixel
// is the exact rounded value on the line, so clipping never shifts a visible pixel.
void StepLine(Frame& plane, long long a0, long long b0, long long a1, long long b1,
              long long a_size, bool a_is_x, std::uint8_t color) {
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const long long da = a1 - a0;
  const long long db = b1 - b0;
  const long long first = std::max(a0, 0LL);
  const long long last = std::min(a1, a_size - 1);
  for (long long a = first; a <= last; ++a) {
    const long long b = da == 0 ? b0 : b0 + RoundedQuotient((a - a0) * db, da);
    if (a_is_x) {
      Plot(plane, a, b, color);
    } else {
      Plot(plane, b, a, color);
    }
  }
}

}  // namespace

void RasterLine(Frame& plane, double x0, double y0, double x1, double y1, std::uint8_t color) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return;
  }
  const auto far = [](double v) { return std::fabs(v) > kNearLimit; };
  if (far(x0) || far(y0) || far(x1) || far(y1)) {
    if (!ClipToBox(x0, y0, x1, y1, -kClipMargin, -kClipMargin, kSurfaceWidth + kClipMargin,
                   kSurfaceHeight + kClipMargin)) {
      return;
    }
  }
  const long long px0 = RoundToPixel(x0);
  const long long py0 = RoundToPixel(y0);
  const long long px1 = RoundToPixel(x1);
  const long long py1 = RoundToPixel(y1);
  if (std::llabs(px1 - px0) >= std::llabs(py1 - py0)) {
    StepLine(plane, px0, py0, px1, py1, kSurfaceWidth, true, color);
  } else {
    StepLine(plane, py0, px0, py1, px1, kSurfaceHeight, false, color);
  }
}

void RasterDisc(Frame& plane, double cx, double cy, double radius, std::uint8_t color) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || radius < 0) return;
  // Radii beyond the near limit are drawn as that wide: they cover the surface anyway.
  const double r = std::min(std::floor(radius + 0.5), kNearLimit);
  if (std::fabs(cx) > kNearLimit + r || std::fabs(cy) > kNearLimit + r) return;
  const long long ir = static_cast<long long>(r);
  const long long x = RoundToPixel(cx);
  const long long y = RoundToPixel(cy);
  const long long top = std::max(y - ir, 0LL);
  const long long bottom = std::min(y + ir, static_cast<long long>(kSurfaceHeight - 1));
  for (long long py = top; py <= bottom; ++py) {
    const long long dy = py - y;
    // Pixels within sqrt(r * (r + 1)) of the centre: a round dot at small radii.
    const long long reach2 = ir * (ir + 1) - dy * dy;
    if (reach2 < 0) continue;
    const long long reach = static_cast<long long>(std::sqrt(static_cast<double>(reach2)));
    const long long from = std::max(x - reach, 0LL);
    const long long to = std::min(x + reach, static_cast<long long>(kSurfaceWidth - 1));
    for (long long px = from; px <= to; ++px) Plot(plane, px, py, color);
  }
}

void RasterCharacter(Frame& plane, long long left, long long top, char32_t c, std::uint8_t color) {
  const int columns = ColumnsOf(c);
  const long long width = columns * kCellWidth;
  if (left >= kSurfaceWidth || top >= kSurfaceHeight || left + width <= 0 ||
      top + kCellHeight <= 0) {
    return;
  }
  const Glyph* glyph = FindGlyph(c);
  if (glyph == nullptr) {
    for (long long i = 1; i < width - 1; ++i) {
      Plot(plane, left + i, top + 1, color);
      Plot(plane, left + i, top + kCellHeight - 2, color);
    }
    for (long long j = 1; j < kCellHeight - 1; ++j) {
      Plot(plane, left + 1, top + j, color);
      Plot(plane, left + width - 2, top + j, color);
    }
    return;
  }
  const int drawn_width = std::min<int>(glyph->width, static_cast<int>(width));
  for (int gy = 0; gy < kCellHeight; ++gy) {
    for (int gx = 0; gx < drawn_width; ++gx) {
      if (glyph->PixelSet(gx, gy)) Plot(plane, left + gx, top + gy, color);
    }
  }
}

void RasterText(Frame& plane, double x, double y, std::string_view text, std::uint8_t color) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (std::fabs(x) > kNearLimit || std::fabs(y) > kNearLimit) return;
  long long left = RoundToPixel(x);
  const long long top = RoundToPixel(y);
  std::size_t pos = 0;
  while (pos < text.size() && left < kSurfaceWidth) {
    const char32_t c = DecodeUtf8(text, pos);
    RasterCharacter(plane, left, top, c, color);
    left += ColumnsOf(c) * kCellWidth;
  }
}

}  // namespace gaikaku
