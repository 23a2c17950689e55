// Decoding the built-in icon with libpng's simplified reader.
#include "desktop/window_icon.h"

#include <png.h>

namespace gaikaku {

IconImage DecodeIcon(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  IconImage icon;
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  icon.rgba.resize(std::size_t{image.width} * image.height * 4);
  if (png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  return icon;
}

}  // namespace gaikaku
