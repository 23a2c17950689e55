// The console's bitmap glyphs: 8 x 16 for half-width characters, 16 x 16 for full-width ones.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace gaikaku {

struct Glyph {
  char32_t code;
  int width;  // 8 or 16 pixels
  // 16 rows from the top; a row is one byte (width 8) or two bytes (width 16), high bit leftmost.
  std::array<std::uint8_t, 32> bits;

  constexpr bool PixelSet(int x, int y) const {
    const int bytesPerRow = width / 8;
    const std::uint8_t byte = bits[static_cast<std::size_t>(y * bytesPerRow + x / 8)];
    return ((byte >> (7 - x % 8)) & 1u) != 0;
  }
};

// Every glyph the program carries, sorted by code point.
std::span<const Glyph> AllGlyphs();

// The glyph of a character, or null when the program carries none.
const Glyph* FindGlyph(char32_t code);

}  // namespace gaikaku
