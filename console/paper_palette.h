// The paper picture's sixteen colours (a white ground, for worksheets), and the choice of
// palette a saved picture is written in.
#pragma once

#include "console/palette.h"

namespace gaikaku {

// The same palette numbers as kPalette, used for the same things, on a white ground: 0 is
// white, 15 (the outline) black, 7 (text and a letter) dark grey. A picture printed on paper
// cannot keep the screen's light colours (yellow and sky blue have no dark form that is still
// called by that name), so the dots take the darker names 青 赤 赤むらさき 緑 紺 茶, from the
// dark end of the colour universal design set (blue, red, green, brown) where they fit.
// The rules are the screen's, against white: every colour 1-15 at least 4.5:1 from the ground
// and the text colours 5, 6, 7 at least 7:1; the dots at least 30 apart and the letters at least
// 20 (ΔE*ab) for normal, protan, deutan and tritan vision (tests/colour_vision_test.cpp).
// Found by the same search as the screen's; the dots came out at least 31 apart, the letters
// at least 20.9.
inline constexpr Palette kPaperPalette = {{
    {0xff, 0xff, 0xff},  //  0 white
    {0x04, 0x31, 0xdb},  //  1 blue (青)
    {0xde, 0x37, 0x00},  //  2 red (赤)
    {0xc9, 0x39, 0xa7},  //  3 magenta (赤むらさき)
    {0x00, 0x87, 0x5f},  //  4 green (緑)
    {0x10, 0x14, 0x4d},  //  5 navy (紺)
    {0x64, 0x1d, 0x00},  //  6 brown (茶)
    {0x44, 0x44, 0x44},  //  7 dark grey
    {0x76, 0x76, 0x76},  //  8 grey
    {0x10, 0x65, 0xd5},  //  9 mid blue
    {0xb0, 0x30, 0x3a},  // 10 dark rose
    {0xa8, 0x63, 0x45},  // 11 light brown
    {0x5a, 0x70, 0x00},  // 12 olive
    {0x00, 0x53, 0x0c},  // 13 dark green
    {0x80, 0x66, 0x00},  // 14 ochre
    {0x00, 0x00, 0x00},  // 15 black
}};

// The colours a picture is saved in: as on the screen, or for paper.
enum class PictureColours { Screen, Paper };

constexpr const Palette& PaletteFor(PictureColours colours) {
  return colours == PictureColours::Paper ? kPaperPalette : kPalette;
}

}  // namespace gaikaku
