// Small helpers the tests share: the four rows by name, texts as characters and column widths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "console/utf8.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku::testing {

inline const PolygonLesson& Triangle() { return kPolygonLessons[0]; }
inline const PolygonLesson& Quadrilateral() { return kPolygonLessons[1]; }
inline const PolygonLesson& Pentagon() { return kPolygonLessons[2]; }
inline const PolygonLesson& Hexagon() { return kPolygonLessons[3]; }

// The characters of a UTF-8 text, by the console's own decoder (a malformed byte is U+FFFD).
inline std::u32string Utf32(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) out += DecodeUtf8(text, at);
  return out;
}

// Columns of the text grid a character takes: one for ASCII and half-width katakana.
constexpr int ExpectedColumns(char32_t c) {
  return ((c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
}

inline int ColumnsOfText(std::string_view text) {
  int columns = 0;
  for (char32_t c : Utf32(text)) columns += ExpectedColumns(c);
  return columns;
}

inline int PixelAt(const Frame& frame, int x, int y) {
  return frame[static_cast<std::size_t>(y * kSurfaceWidth + x)];
}

}  // namespace gaikaku::testing
