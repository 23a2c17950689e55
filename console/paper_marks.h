// The paper picture's marks: every angle dot gains a shape of its own, so that the six angles are
// told apart where colour is lost (a greyscale printer); and the saved picture in either colours.
#pragma once

#include <cstdint>
#include <vector>

#include "console/drawn_dots.h"
#include "console/paper_palette.h"
#include "console/surface.h"

namespace gaikaku {

// The shapes, by dot colour: 6 (slot A) a circle, 5 (B) a square, 4 (C) a triangle pointing up,
// 3 (D) a diamond, 2 (E) a ring round the dot, 1 (K) a triangle pointing down. The dots whose
// paper colours print as close greys (BT.601 luma: A 47 and K 55, C 90 and E 99, E 99 and D 113)
// have shapes far apart.
enum class DotShape : std::uint8_t { Circle, Square, TriangleUp, Diamond, Ring, TriangleDown };

DotShape ShapeOf(std::uint8_t dotColor);

// No shape reaches farther than this from its dot's centre pixel, across or down.
inline constexpr int kMarkReach = 8;

// Whether the shape covers the pixel (dx, dy) from the dot's centre pixel. Every shape covers
// the whole dot (a disc of radius 4, 69 pixels) and is 97 to 137 pixels in all, 11 to 15 wide:
// legible at the saved size and in print. Where the lesson's own shapes gather their angles the
// dots lie 13 pixels apart or more and the shapes stay clear of one another; an edited shape
// may bring two closer, and then they touch.
bool ShapeCovers(DotShape shape, int dx, int dy);

// Paints each dot's shape, in the dot's colour, on the ground (palette number 0) round it, dot
// by dot in the order drawn, a later dot's shape over an earlier one's. Only ground pixels of
// `frame` as it was change: lines, letters, text and the dots themselves stay as they are, a
// dot partly covered stays covered, and the shapes are cut at the picture's edges.
void MarkDotsForPaper(Frame& frame, const DrawnDots& dots);

// The PNG a picture is saved as (EncodePng, console/png_image.h): the frame as it is in the
// screen's colours, or marked for paper (MarkDotsForPaper) in the paper colours. Off the lesson
// path: it allocates.
std::vector<std::uint8_t> EncodePicture(const Frame& frame, const DrawnDots& dots, int scale,
                                        PictureColours colours);

}  // namespace gaikaku
