// Reading UTF-8 text one character at a time, and how many text columns a character takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gaikaku {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at `pos` and moves `pos` past it. A malformed sequence yields
// U+FFFD and skips one byte, so any bytes can be printed.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Appends one character to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// ASCII 0x20-0x7E and the half-width katakana U+FF61-U+FF9F take one column; all else two.
constexpr int ColumnsOf(char32_t c) {
  const bool half = (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
  return half ? 1 : 2;
}

}  // namespace gaikaku
