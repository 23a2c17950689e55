// The program's own icon for the window and the taskbar (the installed 64 x 64 icon, built in).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gaikaku {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel: red, green, blue, alpha
};

// Decodes the PNG bytes of an icon; an empty image when they are not a PNG.
IconImage DecodeIcon(std::span<const std::uint8_t> png);

// The bytes of desktop/icons/gaikaku-64.png, built into the program.
std::span<const std::uint8_t> BuiltInIconPng();

}  // namespace gaikaku
