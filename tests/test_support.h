// Small helpers the tests share: the four rows by name, UTF-8 decoding and column widths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku::testing {

inline const PolygonLesson& Triangle() { return kPolygonLessons[0]; }
inline const PolygonLesson& Quadrilateral() { return kPolygonLessons[1]; }
inline const PolygonLesson& Pentagon() { return kPolygonLessons[2]; }
inline const PolygonLesson& Hexagon() { return kPolygonLessons[3]; }

// Decodes well-formed UTF-8; a malformed byte becomes U+FFFD so a test fails visibly.
inline std::u32string Utf32(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1Fu;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0Fu;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07u;
      extra = 3;
    } else {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const std::size_t j = i + static_cast<std::size_t>(k);
      if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3Fu);
    }
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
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
