// The picture's place in a window, the window's first size, and pointer points on the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "window/placement.h"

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

TEST(PointerOnPicture, MapsThePixelsCentreThroughTheCurrentFit) {
  // A 1366 x 768 fullscreen window: the picture 1228 x 768 from x = 69.
  const WindowGeometry screen{.output = {1366, 768}};
  const PictureLayout layout = LayOutPicture(screen.output);
  const auto at = [&](float x, float y) { return PointerOnPicture(x, y, screen, layout); };
  // The device pixel at the picture's corner: its centre, half a device pixel in.
  EXPECT_NEAR(at(69, 0).x, 0.5 * 640 / 1228, 1e-4);
  EXPECT_NEAR(at(69, 0).y, 0.5 * 400 / 768, 1e-4);
  EXPECT_NEAR(at(69 + 1227, 767).x, 640 - 0.5 * 640 / 1228, 1e-3);
  EXPECT_NEAR(at(69 + 614, 384).x, (614.5) * 640 / 1228, 1e-3);
  EXPECT_LT(at(10, 10).x, 0);  // in the bar: off the picture
  // 10 picture pixels of travel, the lesson's step, are 19.19 window pixels here.
  EXPECT_NEAR(at(69 + 1228.0F * 110 / 640, 0).x - at(69 + 1228.0F * 100 / 640, 0).x, 10, 1e-3);

  // A high-density screen: 683 x 384 window coordinates over 1366 x 768 device pixels. The
  // window pixel (341, 191) covers device pixels 682-683 and 382-383: its centre is (683, 383).
  const WindowGeometry dense{.output = {1366, 768}, .devicePerUnit = 2, .devicePerLogical = 2};
  const Point p = PointerOnPicture(341, 191, dense, layout);
  EXPECT_NEAR(p.x, (683.0 - 69) * 640 / 1228, 1e-3);
  EXPECT_NEAR(p.y, 383.0 * 400 / 768, 1e-3);

  // Whole-number scale with bars on both sides: the pixel's centre is a quarter picture pixel in.
  const WindowGeometry wide{.output = {1300, 820}};
  const PictureLayout wholeLayout = LayOutPicture(wide.output);
  EXPECT_FLOAT_EQ(PointerOnPicture(10 + 2 * 123, 10 + 2 * 45, wide, wholeLayout).x, 123.25F);
  EXPECT_FLOAT_EQ(PointerOnPicture(10 + 2 * 123, 10 + 2 * 45, wide, wholeLayout).y, 45.25F);

  // No picture on show (a minimised window): no point at all.
  const WindowGeometry none{.output = {0, 0}};
  EXPECT_TRUE(std::isnan(PointerOnPicture(0, 0, none, LayOutPicture(none.output)).x));
}

TEST(LogicalLengthOnPicture, TheGrabRadiusShrinksAsThePictureGrows) {
  const auto radius = [](Size output, float density) {
    const WindowGeometry geometry{.output = output, .devicePerUnit = density, .devicePerLogical = density};
    return LogicalLengthOnPicture(24, geometry, LayOutPicture(output));
  };
  EXPECT_FLOAT_EQ(radius({640, 400}, 1), 24);
  EXPECT_FLOAT_EQ(radius({1280, 800}, 1), 12);
  EXPECT_FLOAT_EQ(radius({1024, 768}, 1), 15);
  EXPECT_FLOAT_EQ(radius({1280, 800}, 2), 24);  // high density: 24 logical px = 48 device px
  EXPECT_TRUE(std::isnan(radius({0, 0}, 1)));
}

}  // namespace
}  // namespace gaikaku
