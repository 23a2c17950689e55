// The icon built into the program: the installed 64 x 64 picture, pixel for pixel, transparent
// round its corners.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <vector>

#include "desktop/window_icon.h"

namespace gaikaku {
namespace {

// desktop/icons/gaikaku-64.png as libpng reads it, RGBA row by row; empty when it cannot.
std::vector<std::uint8_t> InstalledIconRgba() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, GAIKAKU_SOURCE_DIR "/desktop/icons/gaikaku-64.png") == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0 || image.width != 64 ||
      image.height != 64) {
    png_image_free(&image);
    return {};
  }
  return rgba;
}

TEST(WindowIcon, TheBuiltInIconIsTheInstalledPicture) {
  const IconImage icon = BuiltInIcon();
  ASSERT_EQ(icon.width, 64);
  ASSERT_EQ(icon.height, 64);
  const std::vector<std::uint8_t> installed = InstalledIconRgba();
  ASSERT_EQ(installed.size(), 64U * 64U * 4U) << "desktop/icons/gaikaku-64.png unreadable";
  // Both come from desktop/make_icon.py: a changed picture needs the script run again.
  EXPECT_EQ(icon.rgba, installed);
}

TEST(WindowIcon, TheFigureIsThereAndTheCornersAreClear) {
  const IconImage icon = BuiltInIcon();
  ASSERT_EQ(icon.rgba.size(), 64U * 64U * 4U);
  const auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>((y * 64 + x) * 4 + 3)]; };
  EXPECT_EQ(alpha(0, 0), 0);  // the rounded corners
  EXPECT_EQ(alpha(63, 0), 0);
  EXPECT_EQ(alpha(0, 63), 0);
  EXPECT_EQ(alpha(63, 63), 0);
  EXPECT_EQ(alpha(32, 32), 255);  // inside
  // Not all one colour: the figure is there.
  int lit = 0;
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) lit += icon.rgba[i] + icon.rgba[i + 1] > 300 ? 1 : 0;
  EXPECT_GT(lit, 100);
}

}  // namespace
}  // namespace gaikaku
