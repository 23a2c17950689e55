// The seam between the lessons and a platform: every screen and keyboard operation they use.
#pragma once

#include <span>
#include <string_view>

#include "console/key.h"

namespace gaikaku {

// A point of the 640 x 400 drawing surface, in single-precision pixels; x right, y down.
struct Point {
  float x = 0;
  float y = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // Text colour for later PrintText calls, a palette number 0 to 15.
  virtual void SetColor(int text) = 0;
  // The menu's four-value form; the text colour is the first value.
  virtual void SetColor(int text, int background, int border, int plane) = 0;
  // Erases all text and all drawing.
  virtual void ClearScreen() = 0;
  // Where the next PrintText starts: column and row of the text grid, from 0.
  virtual void Locate(int column, int row) = 0;
  // Writes UTF-8 text at the cursor in the current colour; never wraps or scrolls.
  virtual void PrintText(std::string_view text) = 0;
  // Takes the next typed key, waiting while none is pending.
  virtual Key WaitKey() = 0;
  // Takes a pending key, or returns the empty key at once.
  virtual Key PollKey() = 0;
  // Straight segments joining consecutive points.
  virtual void DrawPolyline(std::span<const Point> points, int color) = 0;
  virtual void DrawLine(Point from, Point to, int color) = 0;
  virtual void DrawCircle(Point centre, float radius, int color) = 0;
  // Text drawn on the surface with its top-left corner at the given pixel.
  virtual void DrawSymbol(Point top_left, std::string_view text, int color) = 0;
  // Ends the program; nothing after it runs.
  [[noreturn]] virtual void EndProgram() = 0;
};

}  // namespace gaikaku
