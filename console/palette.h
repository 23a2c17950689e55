// The sixteen colours of the console, by palette number.
#pragma once

#include <array>
#include <cstdint>

namespace gaikaku {

struct Rgb {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

// 0-7 are the classic digital colours (bit 0 blue, bit 1 red, bit 2 green); 8 is grey and
// 9-15 are light tints of 1-7. Every colour 1-15 stands out from the black background by a
// contrast of at least 4.5:1 (WCAG 2), so that it still reads on a classroom projector: blue is
// lightened for that, and light blue with it, so that the two stay apart.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},  //  0 black
    {0x64, 0x64, 0xff},  //  1 blue
    {0xff, 0x00, 0x00},  //  2 red
    {0xff, 0x00, 0xff},  //  3 magenta
    {0x00, 0xff, 0x00},  //  4 green
    {0x00, 0xff, 0xff},  //  5 cyan
    {0xff, 0xff, 0x00},  //  6 yellow
    {0xe0, 0xe0, 0xe0},  //  7 white
    {0x80, 0x80, 0x80},  //  8 grey
    {0xa0, 0xb4, 0xff},  //  9 light blue
    {0xff, 0x78, 0x78},  // 10 light red
    {0xff, 0x88, 0xff},  // 11 light magenta
    {0x88, 0xff, 0x88},  // 12 light green
    {0x98, 0xff, 0xff},  // 13 light cyan
    {0xff, 0xff, 0x98},  // 14 light yellow
    {0xff, 0xff, 0xff},  // 15 bright white
}};

// Any colour number the program passes, as a palette index.
constexpr std::uint8_t PaletteIndex(int color) { return static_cast<std::uint8_t>(color & 15); }

}  // namespace gaikaku
