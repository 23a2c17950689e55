// The session's status told on the picture itself: a strip of large text over the picture's
// bottom edge, drawn into the window's pixels after scaling (never into the 640 x 400 picture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/palette.h"
#include "window/picture_fit.h"
#include "window/row_span.h"

namespace gaikaku {

inline constexpr Rgb kStripGround{16, 32, 96};
inline constexpr Rgb kStripInk{255, 255, 255};
inline constexpr int kStripMostLines = 3;

// How the strip for a text stands over a picture: the console's 8 x 16 and 16 x 16 glyphs
// enlarged `scale` times (the lesson's own text is about 2 times smaller on the picture, so that
// the strip reads from the back of a classroom), in `lines` lines, over device rows `rows` of
// the picture. No text: no strip.
struct StripLayout {
  int scale = 0;
  int lines = 0;
  int columns = 0;  // text columns a line holds (a full-width character takes two)
  RowSpan rows;
  friend bool operator==(const StripLayout&, const StripLayout&) = default;
};

StripLayout LayOutStrip(std::string_view text, const PictureFit& fit);

// How many lines the text takes broken into lines of at most `columns` columns (anywhere between
// two characters; a full-width character never split).
int LineCount(std::string_view text, int columns);

// Draws the strip into the picture's pixels (rows of fit.width words, `pitch` words apart, from
// the picture's top row), `ground` and `ink` as the window's pixel words.
void DrawStrip(std::string_view text, const PictureFit& fit, std::span<std::uint32_t> pixels,
               std::size_t pitch, std::uint32_t ground, std::uint32_t ink);

}  // namespace gaikaku
