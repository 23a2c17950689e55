// The screen model's text grid and its drawing, composed into one picture on demand.
#include "console/screen.h"

#include <algorithm>

#include "console/palette.h"
#include "console/raster.h"
#include "console/utf8.h"

namespace gaikaku {

// Keeps graphics and text as two separate layers that meet only in Compose. Drawing calls
// rasterise at once into the plane, while Print changes only cells, so later graphics never cover
// text and replaced text leaves no pixels behind. Clear empties both layers and the noted dots but
// keeps the cursor and text colour, so a full reset has to set those as well.
Screen::Screen() { Clear(); }

void Screen::Clear() {
  graphics_.fill(0);
  cells_.fill(TextCell{});
  dots_.Clear();
}

void Screen::SetTextColor(int color) { text_color_ = PaletteIndex(color); }

void Screen::Locate(int column, int row) {
  // Far-off columns print nothing; clamping them keeps the cursor arithmetic small.
  cursor_column_ = std::clamp(column, -(1 << 24), kColumns);
  cursor_row_ = row;
}

// Has to run before the cell is overwritten, because the old part tells where the other half lies.
// With a full-width character in columns 10 and 11, writing at 11 blanks column 10.
void Screen::BreakWideCharacterAt(int column, int row) {
  TextCell& cell = at(column, row);
  if (cell.part == TextCell::Part::WideLeft && column + 1 < kColumns) {
    at(column + 1, row) = TextCell{U' ', cell.color, TextCell::Part::Single};
  } else if (cell.part == TextCell::Part::WideRight && column > 0) {
    at(column - 1, row) = TextCell{U' ', cell.color, TextCell::Part::Single};
  }
}

void Screen::Print(std::string_view text) {
  const auto color = static_cast<std::uint8_t>(text_color_);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = DecodeUtf8(text, pos);
    const int width = ColumnsOf(c);
    const int column = cursor_column_;
    // The cursor advances even for characters that are not shown: "ABC" printed from column -2
    // puts C in column 0.
    cursor_column_ += width;
    if (cursor_row_ < 0 || cursor_row_ >= kRows || column < 0) continue;
    // At column 79 a half-width character still fits (80), but a full-width one gives 81 and ends
    // the printing, so half a character is never stored.
    if (column + width > kColumns) break;
    BreakWideCharacterAt(column, cursor_row_);
    if (width == 1) {
      at(column, cursor_row_) = TextCell{c, color, TextCell::Part::Single};
    } else {
      // The right half may cover the left half of another full-width character, whose own right
      // half would otherwise remain as a stray continuation.
      BreakWideCharacterAt(column + 1, cursor_row_);
      at(column, cursor_row_) = TextCell{c, color, TextCell::Part::WideLeft};
      at(column + 1, cursor_row_) = TextCell{U' ', color, TextCell::Part::WideRight};
    }
  }
}

bool Screen::Shows(int column, int row, std::string_view text) const {
  if (row < 0 || row >= kRows || column < 0) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = DecodeUtf8(text, pos);
    if (column + ColumnsOf(c) > kColumns) return false;
    const TextCell& shown = cell(column, row);
    // Continuation cells hold a space, so without the part test a space in the text would match
    // the middle of a full-width character.
    if (shown.character != c || shown.part == TextCell::Part::WideRight) return false;
    column += ColumnsOf(c);
  }
  return true;
}

void Screen::DrawPolyline(std::span<const Point> points, int color) {
  for (std::size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i], color);
}

void Screen::DrawLine(Point from, Point to, int color) {
  RasterLine(graphics_, from.x, from.y, to.x, to.y, PaletteIndex(color));
}

void Screen::DrawCircle(Point centre, float radius, int color) {
  RasterDisc(graphics_, centre.x, centre.y, radius, PaletteIndex(color));
  dots_.Note(centre, radius, color);
}

void Screen::DrawSymbol(Point top_left, std::string_view text, int color) {
  RasterText(graphics_, top_left.x, top_left.y, text, PaletteIndex(color));
}

void Screen::Compose(Frame& frame) const {
  frame = graphics_;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const TextCell& c = cell(column, row);
      if (c.part == TextCell::Part::WideRight || c.character == U' ') continue;
      RasterCharacter(frame, column * kCellWidth, row * kCellHeight, c.character, c.color);
    }
  }
}

}  // namespace gaikaku
