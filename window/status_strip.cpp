// Laying out and drawing the status strip with the console's glyphs, enlarged.
#include "window/status_strip.h"

#include <algorithm>

#include "console/font.h"
#include "console/utf8.h"

namespace gaikaku {

namespace {

constexpr int kGlyphHeight = 16;

// Visits each character with the line and column it stands at, breaking lines at `columns`;
// stops when `visit` returns false.
template <typename Visit>
int BreakLines(std::string_view text, int columns, Visit visit) {
  if (text.empty() || columns <= 0) return 0;
  int line = 0;
  int column = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = DecodeUtf8(text, pos);
    const int width = ColumnsOf(c);
    if (column + width > columns && column > 0) {
      ++line;
      column = 0;
    }
    if (!visit(c, line, column)) break;
    column += width;
  }
  return line + 1;
}

// The scale the strip's text takes first: about 6 % of the picture's height a line.
int FirstScale(int pictureHeight) { return std::max(2, (pictureHeight * 3 + 400) / 800); }

}  // namespace

int LineCount(std::string_view text, int columns) {
  return BreakLines(text, columns, [](char32_t, int, int) { return true; });
}

StripLayout LayOutStrip(std::string_view text, const PictureFit& fit) {
  if (text.empty() || fit.width <= 0 || fit.height <= 0) return {};
  StripLayout strip;
  for (int scale = FirstScale(fit.height); scale >= 1; --scale) {
    const int columns = (fit.width - 8 * scale) / (8 * scale);  // half a glyph's margin each side
    strip = {.scale = scale, .lines = LineCount(text, columns), .columns = columns, .rows = {}};
    if (strip.lines <= kStripMostLines) break;
  }
  strip.lines = std::min(strip.lines, kStripMostLines);
  const int height = std::min(fit.height, (strip.lines * kGlyphHeight + 8) * strip.scale);
  strip.rows = {fit.height - height, fit.height};
  return strip;
}

void DrawStrip(std::string_view text, const PictureFit& fit, std::span<std::uint32_t> pixels,
               std::size_t pitch, std::uint32_t ground, std::uint32_t ink) {
  const StripLayout strip = LayOutStrip(text, fit);
  if (strip.rows.empty()) return;
  const auto width = static_cast<std::size_t>(fit.width);
  for (int y = strip.rows.first; y < strip.rows.end; ++y) {
    std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * pitch;
    std::fill(row, row + width, ground);
  }
  const int k = strip.scale;
  const int left = 4 * k;
  const int top = strip.rows.first + 4 * k;
  // One glyph pixel: a k x k square of ink, kept inside the strip.
  const auto dot = [&](int x, int y) {
    for (int dy = 0; dy < k; ++dy) {
      const int py = y + dy;
      if (py < strip.rows.first || py >= strip.rows.end) continue;
      std::uint32_t* row = pixels.data() + static_cast<std::size_t>(py) * pitch;
      const int from = std::max(x, 0);
      const int to = std::min(x + k, fit.width);
      if (from < to) std::fill(row + from, row + to, ink);
    }
  };
  BreakLines(text, strip.columns, [&](char32_t c, int line, int column) {
    if (line >= strip.lines) return false;
    const int x0 = left + column * 8 * k;
    const int y0 = top + line * kGlyphHeight * k;
    const int cells = ColumnsOf(c);
    const Glyph* glyph = FindGlyph(c);
    if (glyph == nullptr) {
      // A character the program carries no glyph for: a box, as the console draws it.
      const int w = cells * 8;
      for (int i = 1; i < w - 1; ++i) {
        dot(x0 + i * k, y0 + k);
        dot(x0 + i * k, y0 + (kGlyphHeight - 2) * k);
      }
      for (int j = 1; j < kGlyphHeight - 1; ++j) {
        dot(x0 + k, y0 + j * k);
        dot(x0 + (w - 2) * k, y0 + j * k);
      }
      return true;
    }
    const int drawn = std::min(glyph->width, cells * 8);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < drawn; ++gx) {
        if (glyph->PixelSet(gx, gy)) dot(x0 + gx * k, y0 + gy * k);
      }
    }
    return true;
  });
}

}  // namespace gaikaku
