// Writing a frame to disk: a PGM of palette numbers, a PNG in the palette's colours, or a PPM of
// a window showing it.
#pragma once

#include <filesystem>

#include "console/drawn_dots.h"
#include "console/paper_palette.h"
#include "console/surface.h"
#include "window/placement.h"

namespace gaikaku {

// Both write the file whole or not at all (WriteWholeFile, replay/whole_file.h) and throw its
// FileError, which names the file and the cause.

// Binary PGM (P5), 640 x 400, each pixel value its palette number 0-15.
void WritePgm(const std::filesystem::path& path, const Frame& frame);

// An indexed PNG in the sixteen palette colours of the screen, or of paper with the shapes of
// the frame's angle dots `dots` (EncodePicture, console/paper_marks.h), as a window saves it.
void WritePng(const std::filesystem::path& path, const Frame& frame, const DrawnDots& dots,
              PictureColours colours = PictureColours::Screen);

// A binary PPM (P6) of a window of `window`'s size showing the frame as every window does: placed
// and scaled by the program's own rule and pixels (WindowPixels), black around it.
void WriteWindowPpm(const std::filesystem::path& path, const Frame& frame, Size window);

}  // namespace gaikaku
