// Sizes of the screen: the drawing surface, the text grid over it, and a composed frame.
#pragma once

#include <array>
#include <cstdint>

namespace gaikaku {

inline constexpr int kSurfaceWidth = 640;
inline constexpr int kSurfaceHeight = 400;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kColumns = kSurfaceWidth / kCellWidth;   // 80
inline constexpr int kRows = kSurfaceHeight / kCellHeight;    // 25

// A picture of the whole surface: one palette number (0 to 15) per pixel, row by row.
using Frame = std::array<std::uint8_t, kSurfaceWidth * kSurfaceHeight>;

}  // namespace gaikaku
