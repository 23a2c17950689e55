// The program's own icon for the window and the taskbar (the installed 64 x 64 icon, built in).
#pragma once

#include <cstdint>
#include <vector>

namespace gaikaku {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel: red, green, blue, alpha
};

// The pixels of desktop/icons/gaikaku-64.png, built into the program (desktop/window_icon_pixels.h).
IconImage BuiltInIcon();

}  // namespace gaikaku
