// The picture's place in the window, the window's first size, and pointer points on the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/window_layout.h"

namespace gaikaku {
namespace {

TEST(LayOutPicture, CentredOnWholeDevicePixels) {
  struct Case {
    Size output;
    int width, height, x, y;
    ScaleKind kind;
  };
  const Case cases[] = {
      {{1280, 800}, 1280, 800, 0, 0, ScaleKind::Whole},
      {{1024, 768}, 1024, 640, 0, 64, ScaleKind::Sharp},     // projector, fullscreen
      {{1366, 768}, 1228, 768, 69, 0, ScaleKind::Sharp},     // laptop: 138 px of bars, even
      {{1920, 1080}, 1728, 1080, 96, 0, ScaleKind::Sharp},
      {{1000, 700}, 1000, 625, 0, 37, ScaleKind::Sharp},     // 75 px of bars: 37 above, 38 below
      {{1300, 820}, 1280, 800, 10, 10, ScaleKind::Whole},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = LayOutPicture(c.output);
    EXPECT_EQ(layout.fit.width, c.width) << c.output.width << "x" << c.output.height;
    EXPECT_EQ(layout.fit.height, c.height) << c.output.width << "x" << c.output.height;
    EXPECT_EQ(layout.x, c.x) << c.output.width << "x" << c.output.height;
    EXPECT_EQ(layout.y, c.y) << c.output.width << "x" << c.output.height;
    EXPECT_EQ(layout.fit.kind, c.kind) << c.output.width << "x" << c.output.height;
  }
}

TEST(InitialWindowSize, LargestByTheRuleWithinNinetyPercentNeverBelowThePicture) {
  struct Case {
    Size usable;
    Size window;
  };
  const Case cases[] = {
      {{1600, 1200}, {1440, 900}},   // 2x would cover only 79 % of 1440 x 900
      {{1920, 1050}, {1512, 945}},   // a full-HD desktop under a panel
      {{2560, 1400}, {1920, 1200}},  // 3x covers 91 % of 2016 x 1260
      {{3840, 2120}, {3052, 1908}},  // 4x (2560 x 1600) covers 70 % only
      {{1430, 900}, {1280, 800}},    // 90 % is 1287 x 810: 2x fits
      {{1422, 889}, {1279, 799}},    // 90 % is 1279 x 800: 2x does not, 1x is far too small
      {{1280, 1024}, {1152, 720}},
      {{1024, 560}, {806, 504}},
      {{640, 400}, {640, 400}},      // the smallest window the picture allows
      {{320, 200}, {640, 400}},
      {{0, 0}, {640, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialWindowSize(c.usable), c.window) << c.usable.width << "x" << c.usable.height;
  }
}

TEST(WindowToPicture, MapsThroughTheCurrentFit) {
  // A 1366 x 768 fullscreen window: the picture 1228 x 768 from x = 69.
  const Size screen{1366, 768};
  const PictureLayout layout = LayOutPicture(screen);
  const auto at = [&](float x, float y) { return WindowToPicture(x, y, screen, screen, layout); };
  EXPECT_FLOAT_EQ(at(69, 0).x, 0);
  EXPECT_FLOAT_EQ(at(69, 0).y, 0);
  EXPECT_FLOAT_EQ(at(69 + 1228, 768).x, 640);
  EXPECT_FLOAT_EQ(at(69 + 1228, 768).y, 400);
  EXPECT_FLOAT_EQ(at(69 + 614, 384).x, 320);
  EXPECT_FLOAT_EQ(at(69 + 614, 384).y, 200);
  EXPECT_LT(at(10, 10).x, 0);  // in the bar: off the picture
  // 10 picture pixels of travel, the lesson's step, are 19.19 window pixels here.
  EXPECT_NEAR(at(69 + 1228.0F * 110 / 640, 0).x - at(69 + 1228.0F * 100 / 640, 0).x, 10, 1e-3);

  // A window on a high-density screen: 683 x 384 window coordinates, 1366 x 768 device pixels.
  const Size window{683, 384};
  const Point p = WindowToPicture(34.5F + 307, 192, window, screen, layout);
  EXPECT_NEAR(p.x, 320, 1e-3);
  EXPECT_NEAR(p.y, 200, 1e-3);

  // Whole-number scale with bars on both sides.
  const Size wide{1300, 820};
  const PictureLayout wholeLayout = LayOutPicture(wide);
  EXPECT_FLOAT_EQ(WindowToPicture(10 + 2 * 123, 10 + 2 * 45, wide, wide, wholeLayout).x, 123);
  EXPECT_FLOAT_EQ(WindowToPicture(10 + 2 * 123, 10 + 2 * 45, wide, wide, wholeLayout).y, 45);
}

TEST(WindowLengthInPicture, TheGrabRadiusShrinksAsThePictureGrows) {
  const auto radius = [](Size window, Size output) {
    return WindowLengthInPicture(24, window, output, LayOutPicture(output));
  };
  EXPECT_FLOAT_EQ(radius({640, 400}, {640, 400}), 24);
  EXPECT_FLOAT_EQ(radius({1280, 800}, {1280, 800}), 12);
  EXPECT_FLOAT_EQ(radius({1024, 768}, {1024, 768}), 15);
  EXPECT_FLOAT_EQ(radius({640, 400}, {1280, 800}), 24);  // high density: 24 window px = 48 device px
}

}  // namespace
}  // namespace gaikaku
