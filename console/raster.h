// Drawing into a 640 x 400 plane of palette numbers: lines, discs and glyph text, all clipped.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/surface.h"

namespace gaikaku {

// Reals become pixels by rounding to nearest, halves upwards.
// Any coordinate is accepted: far off, huge, negative or not finite; only what is visible costs.
void RasterLine(Frame& plane, double x0, double y0, double x1, double y1, std::uint8_t color);

// A filled disc of the given radius about the rounded centre.
void RasterDisc(Frame& plane, double cx, double cy, double radius, std::uint8_t color);

// UTF-8 text with its top-left corner at (x, y); only the glyphs' set pixels are painted.
void RasterText(Frame& plane, double x, double y, std::string_view text, std::uint8_t color);

// Paints one character's glyph at the pixel (left, top); a character without a glyph draws
// as a hollow box of its width.
void RasterCharacter(Frame& plane, long long left, long long top, char32_t c, std::uint8_t color);

}  // namespace gaikaku
