// The picture as the bytes of a PNG file: the palette's exact colours, whole-number enlarged.
#pragma once

#include <cstdint>
#include <vector>

#include "console/paper_palette.h"
#include "console/surface.h"

namespace gaikaku {

// An indexed-colour PNG of the frame whose colour table is the screen's palette, or the paper
// palette (PictureColours::Paper, white ground, for worksheets); every picture pixel becomes a
// `scale` x `scale` block (scale 1 to 8). Off the lesson path: it allocates. A picture is saved
// through EncodePicture (console/paper_marks.h), which gives the paper picture its dots' shapes.
std::vector<std::uint8_t> EncodePng(const Frame& frame, int scale = 1,
                                    PictureColours colours = PictureColours::Screen);

}  // namespace gaikaku
