// The built-in icon as SDL takes it: the table of 0xRRGGBBAA pixels as bytes in that order.
#include "desktop/window_icon.h"

#include "desktop/window_icon_pixels.h"

namespace gaikaku {

IconImage BuiltInIcon() {
  IconImage icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  icon.rgba.reserve(kIconPixels.size() * 4);
  for (const std::uint32_t pixel : kIconPixels) {
    for (const int shift : {24, 16, 8, 0}) icon.rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
  }
  return icon;
}

}  // namespace gaikaku
