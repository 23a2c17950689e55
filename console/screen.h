// The screen model: an 80 x 25 text grid over a 640 x 400 graphics plane, and the text state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/drawn_dots.h"
#include "console/surface.h"

namespace gaikaku {

// One cell of the text grid. A full-width character fills two cells: its left cell holds the
// character, its right cell is marked as the continuation.
struct TextCell {
  enum class Part : std::uint8_t { Single, WideLeft, WideRight };
  char32_t character = U' ';
  std::uint8_t color = 0;
  Part part = Part::Single;

  friend bool operator==(const TextCell&, const TextCell&) = default;
};

class Screen {
 public:
  static constexpr int kFirstTextColor = 7;  // the text colour before any SetColor

  Screen();

  void Clear();
  void SetTextColor(int color);
  int text_color() const { return text_color_; }
  void Locate(int column, int row);
  // Writes at the cursor over the cells there; text beyond column 79 is cut.
  void Print(std::string_view text);

  void DrawPolyline(std::span<const Point> points, int color);
  void DrawLine(Point from, Point to, int color);
  void DrawCircle(Point centre, float radius, int color);
  void DrawSymbol(Point top_left, std::string_view text, int color);

  const TextCell& cell(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * kColumns + column)];
  }
  // Whether the grid shows `text` (UTF-8) from the cell (column, row) on, character for character.
  bool Shows(int column, int row, std::string_view text) const;
  // The graphics plane alone, without the text.
  const Frame& graphics() const { return graphics_; }
  // The picture as shown: the graphics with the text drawn over it, background transparent.
  void Compose(Frame& frame) const;
  // The angle dots drawn since the last Clear, for the marks of the paper picture.
  const DrawnDots& dots() const { return dots_; }

 private:
  TextCell& at(int column, int row) { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }
  // Writing into one half of a full-width character blanks its other half.
  void BreakWideCharacterAt(int column, int row);

  Frame graphics_{};
  DrawnDots dots_;
  std::array<TextCell, kColumns * kRows> cells_{};
  int text_color_ = kFirstTextColor;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace gaikaku
