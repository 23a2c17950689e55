// The paper picture's marks: in grey (as a greyscale printer prints) every two angle dots of a
// picture differ in shape or by 20 grey levels; the marks cover the ground only, are cut at the
// picture's edges, and the screen's picture and its PNG stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/drawn_dots.h"
#include "console/paper_marks.h"
#include "console/paper_palette.h"
#include "console/png_image.h"
#include "console/screen.h"
#include "tests/recording_console.h"
#include "tests/replay_run.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

constexpr int kScale = 2;  // as the windows save

// The grey a colour prints as: ITU-R BT.601 luma, to the nearest level.
int Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<int>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
}
int PaperGrey(std::uint8_t color) {
  const Rgb c = kPaperPalette[color];
  return Luma(c.r, c.g, c.b);
}

struct Picture {
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();
  DrawnDots dots;
};

// The picture and its dots at the wait where the script runs out.
Picture LessonPicture(std::string_view script) {
  auto console = std::make_unique<testing::RecordingConsole>();
  LessonState state{};
  console->Type(script);
  testing::RunProgram(*console, state);
  Picture picture;
  console->screen().Compose(*picture.frame);
  picture.dots = console->screen().dots();
  return picture;
}

Picture ScreenPicture(const Screen& screen) {
  Picture picture;
  screen.Compose(*picture.frame);
  picture.dots = screen.dots();
  return picture;
}

// The saved paper picture as libpng reads it, each device pixel's grey.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<int> grey;
  int At(int x, int y) const { return grey[static_cast<std::size_t>(y * width + x)]; }
};

GreyPicture PaperInGrey(const Picture& picture) {
  const std::vector<std::uint8_t> bytes = EncodePicture(*picture.frame, picture.dots, kScale, PictureColours::Paper);
  const testing::DecodedPng png = testing::DecodePng(std::string(bytes.begin(), bytes.end()));
  GreyPicture out{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3) out.grey.push_back(Luma(png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]));
  return out;
}

int CentrePixel(float v) { return static_cast<int>(std::floor(static_cast<double>(v) + 0.5)); }

// A mark as it is seen in grey: the device pixels within reach of the dot's centre pixel that
// print in the dot's grey, as offsets from the centre pixel's top-left device pixel.
using Mark = std::set<std::pair<int, int>>;

Mark SeenMark(const GreyPicture& picture, const DrawnDot& dot) {
  const int grey = PaperGrey(dot.color);
  const int left = CentrePixel(dot.centre.x) * kScale;
  const int top = CentrePixel(dot.centre.y) * kScale;
  const int reach = kMarkReach * kScale;
  Mark mark;
  for (int dy = -reach; dy < reach + kScale; ++dy) {
    for (int dx = -reach; dx < reach + kScale; ++dx) {
      const int x = left + dx;
      const int y = top + dy;
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      if (picture.At(x, y) == grey) mark.emplace(dx, dy);
    }
  }
  return mark;
}

std::size_t Differing(const Mark& a, const Mark& b) {
  std::vector<std::pair<int, int>> out;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out.size();
}

// The picture pixels a dot's shape covers inside the picture.
std::size_t ShapeArea(const DrawnDot& dot) {
  std::size_t area = 0;
  for (int dy = -kMarkReach; dy <= kMarkReach; ++dy) {
    for (int dx = -kMarkReach; dx <= kMarkReach; ++dx) {
      const int x = CentrePixel(dot.centre.x) + dx;
      const int y = CentrePixel(dot.centre.y) + dy;
      const bool inside = x >= 0 && y >= 0 && x < kSurfaceWidth && y < kSurfaceHeight;
      area += inside && ShapeCovers(ShapeOf(dot.color), dx, dy) ? 1 : 0;
    }
  }
  return area;
}

// Two marks "differ in shape" when they differ in at least this many device pixels: ten
// picture pixels, a tenth of a mark, at the saved size. Alone, the closest two shapes of nearby
// greys (the circle and the triangle pointing down) differ in 37 picture pixels.
constexpr std::size_t kShapeDifference = 10 * kScale * kScale;
constexpr int kGreyDifference = 20;

std::string Describe(const DrawnDot& dot) {
  return "dot c" + std::to_string(dot.color) + " at (" + std::to_string(dot.centre.x) + "," + std::to_string(dot.centre.y) + ")";
}

// Every pair of the picture's dots differs in shape or by 20 grey levels; every dot shows at
// least half of its shape that lies inside the picture.
void ExpectToldApartInGrey(const Picture& picture, const std::string& what) {
  const GreyPicture grey = PaperInGrey(picture);
  ASSERT_EQ(grey.width, 640 * kScale) << what;
  ASSERT_EQ(grey.height, 400 * kScale) << what;
  const auto dots = picture.dots.items();
  std::vector<Mark> marks;
  for (const DrawnDot& dot : dots) marks.push_back(SeenMark(grey, dot));
  for (std::size_t i = 0; i < dots.size(); ++i) {
    EXPECT_GE(marks[i].size(), ShapeArea(dots[i]) * kScale * kScale / 2)
        << what << ": " << Describe(dots[i]) << " shows less than half its shape";
    for (std::size_t j = i + 1; j < dots.size(); ++j) {
      if (std::abs(PaperGrey(dots[i].color) - PaperGrey(dots[j].color)) >= kGreyDifference) continue;
      EXPECT_GE(Differing(marks[i], marks[j]), kShapeDifference)
          << what << ": " << Describe(dots[i]) << " and " << Describe(dots[j]) << " look alike in grey";
    }
  }
}

// Scripts that end at a lesson picture with dots: every polygon's shape as it starts and edited,
// every step of its gathering up to the last, and the edited shapes gathered.
std::vector<std::string> LessonScripts() {
  std::vector<std::string> out;
  // Each ends with a cursor key: a digit key draws the figure only where it moves a vertex.
  const std::string edits[] = {"", "{right}{right}{right}88{right}", "{left}{left}{up}{up}{up}4444{up}",
                               "6666666{down}{down}"};
  for (char polygon : std::string_view("1234")) {
    const PolygonLesson& row = kPolygonLessons[static_cast<std::size_t>(polygon - '1')];
    for (const std::string& edit : edits) {
      out.push_back(std::string(1, polygon) + edit);
      // The edited shape's angles gathered, at the last step.
      out.push_back(std::string(1, polygon) + edit + "1" + std::string(static_cast<std::size_t>(row.lastStep + 1), 'x'));
    }
    for (int step = 0; step <= row.lastStep + 1; ++step) out.push_back(std::string(1, polygon) + "1" + std::string(static_cast<std::size_t>(step), 'x'));
  }
  return out;
}

TEST(PaperMarks, TheSixShapesDifferAndEveryColourIsADotColour) {
  const std::uint8_t colors[] = {1, 2, 3, 4, 5, 6};
  for (std::uint8_t a : colors) {
    for (std::uint8_t b : colors) {
      if (a < b) {
        EXPECT_NE(ShapeOf(a), ShapeOf(b)) << int{a} << " " << int{b};
      }
    }
  }
  // The close greys that make the shapes needed: the paper's dots alone are not told apart.
  int close = 0;
  for (std::uint8_t a : colors) {
    for (std::uint8_t b : colors) close += a < b && std::abs(PaperGrey(a) - PaperGrey(b)) < kGreyDifference ? 1 : 0;
  }
  EXPECT_GE(close, 1);
  // Every shape covers the whole dot, a disc of radius 4, and reaches no farther than it says.
  for (std::uint8_t c : colors) {
    for (int dy = -kMarkReach - 2; dy <= kMarkReach + 2; ++dy) {
      for (int dx = -kMarkReach - 2; dx <= kMarkReach + 2; ++dx) {
        if (dx * dx + dy * dy <= 20) {
          EXPECT_TRUE(ShapeCovers(ShapeOf(c), dx, dy)) << int{c} << " " << dx << "," << dy;
        }
        if (std::max(std::abs(dx), std::abs(dy)) > kMarkReach) {
          EXPECT_FALSE(ShapeCovers(ShapeOf(c), dx, dy)) << int{c};
        }
      }
    }
  }
}

// Six dots alone on the ground: each seen mark is its shape exactly, every device pixel of it,
// and every two marks differ by more than the least difference, whatever their greys.
TEST(PaperMarks, EachDotAloneShowsItsShapeExactlyInItsGrey) {
  Screen screen;
  // Centres on halves, which round upwards, as the dot's own disc does.
  for (int c = 1; c <= 6; ++c) screen.DrawCircle({static_cast<float>(80 * c) + 0.5F, 199.5F}, 4.0F, c);
  const Picture picture = ScreenPicture(screen);
  ASSERT_EQ(picture.dots.items().size(), 6U);
  const GreyPicture grey = PaperInGrey(picture);
  std::vector<Mark> marks;
  for (const DrawnDot& dot : picture.dots.items()) {
    Mark expected;
    for (int dy = -kMarkReach * kScale; dy < (kMarkReach + 1) * kScale; ++dy) {
      for (int dx = -kMarkReach * kScale; dx < (kMarkReach + 1) * kScale; ++dx) {
        const auto down = [](int d) { return static_cast<int>(std::floor(static_cast<double>(d) / kScale)); };
        if (ShapeCovers(ShapeOf(dot.color), down(dx), down(dy))) expected.emplace(dx, dy);
      }
    }
    marks.push_back(SeenMark(grey, dot));
    EXPECT_EQ(marks.back(), expected) << Describe(dot);
  }
  for (std::size_t i = 0; i < marks.size(); ++i) {
    for (std::size_t j = i + 1; j < marks.size(); ++j) EXPECT_GE(Differing(marks[i], marks[j]), kShapeDifference) << i << " " << j;
  }
}

TEST(PaperMarks, EveryPairOfDotsOfEveryLessonPictureDiffersInShapeOrByTwentyGreys) {
  for (const std::string& script : LessonScripts()) {
    const Picture picture = LessonPicture(script);
    ASSERT_GE(picture.dots.items().size(), 3U) << script;
    ExpectToldApartInGrey(picture, script);
  }
}

// The marks change only ground pixels, each to the colour of a dot within reach; and a lesson
// picture's marks change some.
void ExpectOnlyGroundNearDotsChanged(const Picture& picture, const std::string& what) {
  Frame paper = *picture.frame;
  MarkDotsForPaper(paper, picture.dots);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const int was = testing::PixelAt(*picture.frame, x, y);
      const int now = testing::PixelAt(paper, x, y);
      if (was == now) continue;
      ASSERT_EQ(was, 0) << what << " at " << x << "," << y;
      bool near = false;
      for (const DrawnDot& dot : picture.dots.items()) {
        near = near || (dot.color == now && std::abs(CentrePixel(dot.centre.x) - x) <= kMarkReach &&
                        std::abs(CentrePixel(dot.centre.y) - y) <= kMarkReach);
      }
      ASSERT_TRUE(near) << what << " at " << x << "," << y << " became " << now;
    }
  }
}

TEST(PaperMarks, OnlyGroundPixelsNearTheDotsChangeAndTheSavedPaperPictureIsTheMarkedFrame) {
  for (const std::string& script : LessonScripts()) {
    const Picture picture = LessonPicture(script);
    ExpectOnlyGroundNearDotsChanged(picture, script);
    Frame paper = *picture.frame;
    MarkDotsForPaper(paper, picture.dots);
    EXPECT_NE(paper, *picture.frame) << script;
    EXPECT_EQ(EncodePicture(*picture.frame, picture.dots, kScale, PictureColours::Paper),
              EncodePng(paper, kScale, PictureColours::Paper)) << script;
  }
}

// The screen's picture is the frame as it is, byte for byte what it was before the marks; the
// frame itself is never touched.
TEST(PaperMarks, TheScreenPictureAndTheFrameStayAsTheyAre) {
  for (const std::string& script : {std::string(""), std::string("4"), std::string("41xxxxxxxxxxxxxxxxxxxxxxx")}) {
    const Picture picture = LessonPicture(script);
    const Frame before = *picture.frame;
    for (int scale : {1, 2}) {
      EXPECT_EQ(EncodePicture(*picture.frame, picture.dots, scale, PictureColours::Screen), EncodePng(before, scale)) << script;
      EncodePicture(*picture.frame, picture.dots, scale, PictureColours::Paper);
    }
    EXPECT_EQ(*picture.frame, before) << script;
  }
  // The menu has no dots and its paper picture no marks.
  const Picture menu = LessonPicture("");
  EXPECT_TRUE(menu.dots.items().empty());
  EXPECT_EQ(EncodePicture(*menu.frame, menu.dots, 2, PictureColours::Paper), EncodePng(*menu.frame, 2, PictureColours::Paper));
}

// At the picture's edges and beyond: the marks are cut, what is inside is whole.
TEST(PaperMarks, MarksAtTheEdgesAreCut) {
  struct Case {
    Point centre;
    int color;
  };
  const Case cases[] = {
      {{0, 0}, 6},      {{639, 399}, 5}, {{-3, 200}, 4},   {{642.4F, 10}, 3}, {{320, -8.6F}, 2},
      {{320, 407}, 1},  {{-9, 200}, 4},  {{1e9F, 1e9F}, 6}, {{-1e30F, 5}, 5},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.DrawCircle(c.centre, 4.0F, c.color);
    const Picture picture = ScreenPicture(screen);
    ASSERT_EQ(picture.dots.items().size(), 1U);
    Frame paper = *picture.frame;
    MarkDotsForPaper(paper, picture.dots);
    const int cx = std::abs(c.centre.x) < 1e6F ? CentrePixel(c.centre.x) : 1 << 24;
    const int cy = std::abs(c.centre.y) < 1e6F ? CentrePixel(c.centre.y) : 1 << 24;
    std::size_t expected = 0;
    for (int dy = -kMarkReach; dy <= kMarkReach; ++dy) {
      for (int dx = -kMarkReach; dx <= kMarkReach; ++dx) {
        const int x = cx + dx;
        const int y = cy + dy;
        if (x >= 0 && y >= 0 && x < kSurfaceWidth && y < kSurfaceHeight && ShapeCovers(ShapeOf(static_cast<std::uint8_t>(c.color)), dx, dy)) ++expected;
      }
    }
    const auto marked = static_cast<std::size_t>(std::count(paper.begin(), paper.end(), c.color));
    EXPECT_EQ(marked, expected) << c.centre.x << "," << c.centre.y;
    ExpectOnlyGroundNearDotsChanged(picture, "edge");
  }
}

// Overlapping dots: each dot's visible pixels stay, a later shape lies over an earlier one on
// the ground, and the two still differ in grey where they are seen.
TEST(PaperMarks, OverlappingDotsKeepWhatIsSeenOfThemAndTheLaterShapeLiesOver) {
  Screen screen;
  screen.DrawLine({300, 150}, {340, 250}, 15);
  screen.DrawCircle({320, 200}, 4.0F, 4);
  screen.DrawCircle({325, 200}, 4.0F, 2);   // close grey, half over the first
  screen.DrawCircle({320, 200}, 4.0F, 1);   // right over the first: hides it
  const Picture picture = ScreenPicture(screen);
  ASSERT_EQ(picture.dots.items().size(), 3U);
  ExpectOnlyGroundNearDotsChanged(picture, "overlap");
  Frame paper = *picture.frame;
  MarkDotsForPaper(paper, picture.dots);
  // The last dot's whole shape where the ground was, over the others' shapes.
  for (int dy = -kMarkReach; dy <= kMarkReach; ++dy) {
    for (int dx = -kMarkReach; dx <= kMarkReach; ++dx) {
      const int x = 320 + dx;
      const int y = 200 + dy;
      if (!ShapeCovers(ShapeOf(1), dx, dy) || testing::PixelAt(*picture.frame, x, y) != 0) continue;
      EXPECT_EQ(testing::PixelAt(paper, x, y), 1) << dx << "," << dy;
    }
  }
  // The hidden dot shows nothing of itself, on screen or on paper.
  EXPECT_EQ(std::count(picture.frame->begin(), picture.frame->end(), 4), 0);
  // The line through them stays.
  EXPECT_EQ(std::count(paper.begin(), paper.end(), 15), std::count(picture.frame->begin(), picture.frame->end(), 15));
}

// What the screen records: discs of radius 4 (as rounded) in the dot colours, in order, up to
// its room; a clear forgets them.
TEST(DrawnDots, TheScreenRecordsAngleDotsUpToItsRoomAndForgetsThemOnClear) {
  struct Case {
    float radius;
    int color;
    bool kept;
  };
  const Case cases[] = {
      {4.0F, 1, true},  {4.0F, 6, true},   {4.0F, 0, false},  {4.0F, 7, false}, {4.0F, 15, false},
      {4.0F, 22, true},  // drawn as colour 6
      {3.5F, 3, true},  {3.49F, 3, false}, {4.49F, 3, true},  {4.5F, 3, false}, {3.0F, 15, false},
      {std::nanf(""), 3, false},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.DrawCircle({100, 100}, c.radius, c.color);
    ASSERT_EQ(screen.dots().items().size(), c.kept ? 1U : 0U) << c.radius << " c" << c.color;
    if (c.kept) {
      EXPECT_EQ(screen.dots().items()[0].color, PaletteIndex(c.color));
    }
  }
  Screen screen;
  for (std::size_t i = 0; i < DrawnDots::kCapacity + 1; ++i) {
    screen.DrawCircle({static_cast<float>(10 + 20 * i), 50}, 4.0F, static_cast<int>(1 + i % 6));
    EXPECT_EQ(screen.dots().items().size(), std::min(i + 1, DrawnDots::kCapacity)) << i;
  }
  EXPECT_EQ(screen.dots().items().back().centre.x, static_cast<float>(10 + 20 * (DrawnDots::kCapacity - 1)));
  screen.Clear();
  EXPECT_TRUE(screen.dots().items().empty());
}

// The lesson's pictures record their dots as drawn: the hexagon's six, the triangle's three.
TEST(DrawnDots, ALessonPictureRecordsOneDotForEachOfItsAngles) {
  EXPECT_EQ(LessonPicture("1").dots.items().size(), 3U);
  EXPECT_EQ(LessonPicture("4").dots.items().size(), 6U);
  EXPECT_EQ(LessonPicture("41xxxxxxxxxxxxxxxxxxxxxxxx").dots.items().size(), 6U);
  EXPECT_EQ(LessonPicture("2{right}").dots.items().size(), 4U);
}

}  // namespace
}  // namespace gaikaku
