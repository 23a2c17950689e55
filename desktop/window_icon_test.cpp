// The icon built into the program: the installed 64 x 64 picture, transparent round its corners.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "desktop/window_icon.h"

namespace gaikaku {
namespace {

TEST(WindowIcon, TheBuiltInIconDecodes) {
  const IconImage icon = DecodeIcon(BuiltInIconPng());
  ASSERT_EQ(icon.width, 64);
  ASSERT_EQ(icon.height, 64);
  ASSERT_EQ(icon.rgba.size(), 64U * 64U * 4U);
  const auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>((y * 64 + x) * 4 + 3)]; };
  EXPECT_EQ(alpha(0, 0), 0);     // the rounded corner
  EXPECT_EQ(alpha(63, 63), 0);
  EXPECT_EQ(alpha(32, 32), 255); // inside
  // Not all one colour: the figure is there.
  int lit = 0;
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) lit += icon.rgba[i] + icon.rgba[i + 1] > 300 ? 1 : 0;
  EXPECT_GT(lit, 100);
}

TEST(WindowIcon, BytesThatAreNoPngGiveNoIcon) {
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  EXPECT_EQ(DecodeIcon(junk).width, 0);
  EXPECT_EQ(DecodeIcon({}).width, 0);
}

}  // namespace
}  // namespace gaikaku
