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

using Palette = std::array<Rgb, 16>;

// What the numbers are for: 0 is the black ground; 1-6 are the exterior-angle dots of the
// vertex slots K, E, D, C, B, A; 3, 5, 7, 9, 11 and 13 are the vertex letters of slots K, E,
// D, C, B and A; 5, 6 and 7 are the text colours; 15 draws the outline, the extensions and the
// centre marker. 8 (grey), 10, 12 and 14 are drawn by nothing; 9, 10, 12 and 14 are lighter
// companions of 1, 2, 4 and 6.
//
// How the colours were chosen: the dots start from the colour universal design set used in
// Japanese schools and textbooks (カラーユニバーサルデザイン推奨配色セット: red, yellow, green,
// blue, sky blue, pink), each lightened where it was too dark for a black ground, and were then
// moved by a search until every rule below held with some room to spare, each dot staying in
// the hue and lightness a teacher names it by. Green went to yellow-green on the way: with a mid
// green the closest dots came out 32 to 35 apart, against 36. The rules, checked by
// tests/colour_vision_test.cpp:
// - every colour 1-15 stands out from the black ground by a contrast of at least 4.5:1 (WCAG
//   2), so that it still reads on a classroom projector; the text colours 5, 6, 7 by 7:1;
// - the six dot colours are at least 30 apart (CIE76 ΔE*ab), and the six letter colours at
//   least 20, for normal colour vision and for protan, deutan and tritan vision as the
//   Machado, Oliveira and Fernandes (2009) model shows them at full severity.
// The dots came out at least 36 apart under every vision, the letters at least 22.
inline constexpr Palette kPalette = {{
    {0x00, 0x00, 0x00},  //  0 black
    {0x54, 0x63, 0xff},  //  1 blue (青)
    {0xee, 0x27, 0x00},  //  2 red (赤)
    {0xe8, 0x66, 0x83},  //  3 pink (ピンク)
    {0xd0, 0xff, 0x96},  //  4 yellow-green (黄緑)
    {0x6d, 0xd2, 0xff},  //  5 sky blue (水色)
    {0xf8, 0xd6, 0x08},  //  6 yellow (黄)
    {0xdc, 0xdc, 0xdc},  //  7 white
    {0x80, 0x80, 0x80},  //  8 grey
    {0x74, 0x94, 0xee},  //  9 light blue
    {0xff, 0x8c, 0x78},  // 10 light red
    {0xff, 0xb9, 0x6e},  // 11 light orange
    {0xe8, 0xff, 0xc8},  // 12 light yellow-green
    {0xb8, 0xff, 0xbd},  // 13 light green
    {0xff, 0xec, 0x80},  // 14 light yellow
    {0xff, 0xff, 0xff},  // 15 bright white
}};

// Any colour number the program passes, as a palette index.
constexpr std::uint8_t PaletteIndex(int color) { return static_cast<std::uint8_t>(color & 15); }

}  // namespace gaikaku
