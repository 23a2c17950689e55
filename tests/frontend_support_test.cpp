// What the core gives every front end: the scaling rule, drags turned into keys, the view of
// the movable vertices and held keys (the PNG file: png_image_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "window/picture_fit.h"
#include "window/vertex_drag.h"
#include "lesson/edit_shape.h"
#include "shell/program.h"
#include "shell/shell.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

struct FitCase {
  int width, height;
  PictureFit fit;
};

constexpr ScaleKind kWhole = ScaleKind::Whole;
constexpr ScaleKind kSharp = ScaleKind::Sharp;
constexpr ScaleKind kSmooth = ScaleKind::Smooth;

const FitCase kFitCases[] = {
    {640, 400, {640, 400, kWhole, 1}},
    {1280, 800, {1280, 800, kWhole, 2}},       // Chromebook, keys hidden
    {1920, 1200, {1920, 1200, kWhole, 3}},
    {1300, 820, {1280, 800, kWhole, 2}},       // whole scale covers 97 %
    {1024, 768, {1024, 640, kSharp, 2}},       // projector
    {1366, 768, {1228, 768, kSharp, 2}},       // laptop: 1228.8 wide, rounded down
    {1920, 1080, {1728, 1080, kSharp, 3}},     // full HD
    {2048, 1536, {2048, 1280, kSharp, 4}},     // iPad at device scale 2: 3x covers 88 % only
    {1536, 2048, {1536, 960, kSharp, 3}},      // the same iPad upright
    {2220, 1080, {1728, 1080, kSharp, 3}},     // phone 740 x 360 at scale 3
    {639, 400, {639, 399, kSmooth, 1}},        // just below 1x
    {360, 640, {360, 225, kSmooth, 1}},        // phone upright at scale 1
    {1, 1, {1, 1, kSmooth, 1}},
    {0, 400, {0, 0, kSmooth, 1}},
    {-5, -5, {0, 0, kSmooth, 1}},
};

TEST(PictureFit, TableOfScreens) {
  for (const FitCase& c : kFitCases) {
    EXPECT_EQ(FitPicture(c.width, c.height), c.fit) << c.width << " x " << c.height;
  }
}

// A whole-number scale is kept while it covers at least 90 % of the largest fit; one device
// pixel wider and the larger sharp fit wins. (No size covers exactly 90 %.)
TEST(PictureFit, AWholeScaleHoldsToNinetyPercentNotAPixelPast) {
  const FitCase cases[] = {
      {674, 422, {640, 400, kWhole, 1}},  {675, 422, {675, 422, kSharp, 2}},
      {1349, 844, {1280, 800, kWhole, 2}}, {1350, 844, {1350, 844, kSharp, 3}},
      {2023, 1265, {1920, 1200, kWhole, 3}}, {2024, 1265, {2024, 1265, kSharp, 4}},
      {640, 399, {638, 399, kSmooth, 1}},  // a pixel short of the picture: no whole scale
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height), c.fit) << c.width << " x " << c.height;
  }
}

TEST(PictureFit, AlwaysFitsAndCoversNinetyPercentOfTheLargest16By10Rectangle) {
  for (int w = 200; w <= 4000; w += 37) {
    for (int h = 150; h <= 3000; h += 41) {
      const PictureFit fit = FitPicture(w, h);
      ASSERT_LE(fit.width, w);
      ASSERT_LE(fit.height, h);
      const double largestWidth = std::min(static_cast<double>(w), h * 1.6);
      const double covered = static_cast<double>(fit.width) * fit.height /
                             (largestWidth * largestWidth / 1.6);
      ASSERT_GE(covered, 0.9) << w << " x " << h;
      if (fit.kind == ScaleKind::Sharp) {
        // Enlarged to the next whole multiple, never less than the size it is reduced to.
        ASSERT_GE(fit.wholeScale * 640, fit.width);
        ASSERT_LT((fit.wholeScale - 1) * 640, fit.width);
      }
    }
  }
}

// The quadrilateral's movable vertices at its start: slot A (cursor keys) and slot B (digits).
MovableVertices QuadrilateralAtStart() {
  LessonState state{};
  LoadLesson(state, testing::Quadrilateral());
  return MovableVerticesOf(state, testing::Quadrilateral());
}

TEST(VertexDrag, StartsOnlyOnOrNearAMovableVertexOrItsLetter) {
  const MovableVertices movable = QuadrilateralAtStart();
  ASSERT_EQ(movable.count, 2U);
  const Point a = movable.items[0].at;
  const Point b = movable.items[1].at;
  ASSERT_EQ(movable.items[0].right, kKeyRight);
  ASSERT_EQ(movable.items[1].right, Key{'6'});
  ASSERT_EQ(movable.items[1].up, Key{'8'});

  EXPECT_EQ(VertexDrag::Start(movable, a, 12)->vertex(), 0U);
  EXPECT_EQ(VertexDrag::Start(movable, {a.x + 8, a.y - 8}, 12)->vertex(), 0U);
  EXPECT_EQ(VertexDrag::Start(movable, {b.x - 11, b.y}, 12)->vertex(), 1U);
  EXPECT_FALSE(VertexDrag::Start(movable, {a.x + 13, a.y}, 12));
  EXPECT_FALSE(VertexDrag::Start(movable, {320, 200}, 12));
  // On the letter, 32 pixels left of the vertex.
  const Point letter = movable.items[1].letter;
  EXPECT_EQ(VertexDrag::Start(movable, {letter.x + 3, letter.y + 15}, 12)->vertex(), 1U);
  EXPECT_FALSE(VertexDrag::Start(MovableVertices{}, a, 12));
}

// Where a grab starts, at each bound and just past it: the radius, its cap, the letter's box,
// the picture's reach; and of two vertices equally near, the first.
TEST(VertexDrag, GrabsAtEachBoundNotPastIt) {
  const auto vertex = [](Point at, Point letter) {
    return MovableVertex{at, letter, 10, kKeyRight, kKeyLeft, kKeyUp, kKeyDown};
  };
  MovableVertices one;
  one.items[0] = vertex({300, 200}, {100, 100});  // the letter far from the vertex
  one.count = 1;
  MovableVertices offPicture;  // a vertex the keys took 20 pixels past the right edge
  offPicture.items[0] = vertex({660, 200}, {0, 0});
  offPicture.count = 1;
  MovableVertices twin;  // two vertices 20 pixels apart
  twin.items[0] = vertex({100, 100}, {0, 300});
  twin.items[1] = vertex({120, 100}, {0, 300});
  twin.count = 2;
  struct Case {
    const char* name;
    const MovableVertices& movable;
    Point pointer;
    float radius;
    std::optional<std::size_t> grabbed;
  };
  const Case cases[] = {
      {"exactly the radius away", one, {312, 200}, 12, 0},
      {"just past it", one, {312.01F, 200}, 12, std::nullopt},
      {"the radius's cap, 64", one, {364, 200}, 100, 0},
      {"just past the cap", one, {364.01F, 200}, 100, std::nullopt},
      {"a radius of 0: on the vertex alone", one, {300, 200}, 0, 0},
      {"the letter's first pixel", one, {100, 100}, 12, 0},
      {"its last", one, {115.99F, 115.99F}, 12, 0},
      {"just right of it", one, {116, 110}, 12, std::nullopt},
      {"just below it", one, {110, 116}, 12, std::nullopt},
      {"just left of it", one, {99.99F, 110}, 12, std::nullopt},
      {"the radius off the picture", offPicture, {652, 200}, 12, 0},
      {"just past that, though nearer the vertex", offPicture, {652.01F, 200}, 12, std::nullopt},
      {"halfway between two vertices: the first", twin, {110, 100}, 12, 0},
      {"nearer the second", twin, {110.01F, 100}, 12, 1},
  };
  for (const Case& c : cases) {
    const std::optional<VertexDrag> drag = VertexDrag::Start(c.movable, c.pointer, c.radius);
    EXPECT_EQ(drag.has_value(), c.grabbed.has_value()) << c.name;
    if (drag && c.grabbed) {
      EXPECT_EQ(drag->vertex(), *c.grabbed) << c.name;
    }
  }
  EXPECT_EQ(VertexDrag::kMaxGrabRadius, 64);
}

// Plays a drag against a vertex that the keys move by its step, as the lesson moves it.
std::vector<Key> KeysOfDrag(MovableVertices movable, Point from, Point to) {
  auto drag = VertexDrag::Start(movable, from, 12);
  EXPECT_TRUE(drag);
  std::vector<Key> keys;
  if (!drag) return keys;
  drag->MoveTo(to);
  MovableVertex& v = movable.items[drag->vertex()];
  for (Key key = drag->NextKey(movable); !key.empty(); key = drag->NextKey(movable)) {
    keys.push_back(key);
    if (key == v.right) v.at.x += v.step;
    if (key == v.left) v.at.x -= v.step;
    if (key == v.down) v.at.y += v.step;
    if (key == v.up) v.at.y -= v.step;
    if (keys.size() > 1000) break;
  }
  return keys;
}

TEST(VertexDrag, EachWholeStepOfTravelIsOneMoveKey) {
  const MovableVertices movable = QuadrilateralAtStart();
  const Point a = movable.items[0].at;
  const Point b = movable.items[1].at;
  using K = std::vector<Key>;
  EXPECT_EQ(KeysOfDrag(movable, a, {a.x + 9.9F, a.y}), K{});
  EXPECT_EQ(KeysOfDrag(movable, a, {a.x + 10, a.y}), K{kKeyRight});
  EXPECT_EQ(KeysOfDrag(movable, a, {a.x + 29, a.y - 19}), (K{kKeyRight, kKeyUp, kKeyRight}));
  EXPECT_EQ(KeysOfDrag(movable, {a.x + 5, a.y}, {a.x - 25, a.y + 5}), (K{kKeyLeft, kKeyLeft, kKeyLeft}));
  EXPECT_EQ(KeysOfDrag(movable, b, {b.x, b.y + 20}), (K{Key{'2'}, Key{'2'}}));
  EXPECT_EQ(KeysOfDrag(movable, b, {b.x - 10, b.y - 10}), (K{Key{'8'}, Key{'4'}}));
  // Far off the picture the vertex stops at its edge (slot A starts at x = 300: 630 is the last
  // step inside), and pointers that are not numbers lead nowhere.
  EXPECT_EQ(KeysOfDrag(movable, a, {a.x + 1000, a.y}), K(33, kKeyRight));
  EXPECT_EQ(KeysOfDrag(movable, a, {a.x, a.y - 1e30F}), K(5, kKeyUp));
  EXPECT_EQ(KeysOfDrag(movable, a, {std::numeric_limits<float>::quiet_NaN(), a.y}), K{});
}

TEST(VertexDrag, AVertexMovedBackByKeysIsDraggedToThePointerAgain) {
  MovableVertices movable = QuadrilateralAtStart();
  const Point a = movable.items[0].at;
  auto drag = VertexDrag::Start(movable, a, 12);
  ASSERT_TRUE(drag);
  drag->MoveTo({a.x + 20, a.y});
  movable.items[0].at.x += 30;  // three right presses from the keyboard meanwhile
  EXPECT_EQ(drag->NextKey(movable), kKeyLeft);
}

// The movable vertices at the wait where the script runs out, from a fresh start.
struct ViewAfter {
  std::unique_ptr<testing::RecordingConsole> console = std::make_unique<testing::RecordingConsole>();
  LessonState state{};
  MovableVertices movable;

  LessonPhase phase;

  explicit ViewAfter(std::string_view script) {
    console->Type(script);
    RunOnConsole(*console, state, phase);
    movable = MovableIn(phase, state);
  }
};

TEST(MovableView, ShowsTheEditedLessonsVerticesOnlyWhileTheShapeIsEdited) {
  {
    const ViewAfter triangle("1");  // the cursor keys' vertex alone
    ASSERT_EQ(triangle.movable.count, 1U);
    EXPECT_EQ(triangle.movable.items[0].at.x, triangle.state.AX);
    EXPECT_EQ(triangle.movable.items[0].at.y, triangle.state.AY);
    EXPECT_EQ(triangle.movable.items[0].step, 10);
  }
  {
    // A key that moves nothing clears the figure, but editing goes on.
    const ViewAfter moved("1{right}x");
    ASSERT_EQ(moved.movable.count, 1U);
    EXPECT_EQ(moved.movable.items[0].at.x, testing::Triangle().start[0].x + 10);
  }
  EXPECT_TRUE(ViewAfter("").movable.empty());                 // menu
  EXPECT_TRUE(ViewAfter("11").movable.empty());               // gathering, first wait
  EXPECT_TRUE(ViewAfter("11x").movable.empty());              // gathering, a step on
  EXPECT_TRUE(ViewAfter("111").movable.empty());              // end prompt
  EXPECT_TRUE(ViewAfter("1119").movable.empty());             // menu again
  {
    const ViewAfter hexagon("11194");  // slot A and the digit keys' slot D
    ASSERT_EQ(hexagon.movable.count, 2U);
    EXPECT_EQ(hexagon.movable.items[1].right, Key{'6'});
    EXPECT_EQ(hexagon.movable.items[1].at.x, hexagon.state.DX);
    EXPECT_EQ(hexagon.movable.items[1].at.y, hexagon.state.DY);
  }
}

// Dragging follows the routine that waits, not the texts on the screen: a lesson whose question
// and instruction read otherwise still lets its vertices be dragged while its shape is edited.
TEST(MovableView, FollowsTheWaitingRoutineWhateverTheTextsSay) {
  PolygonLesson reworded = testing::Quadrilateral();
  reworded.question = "四角形の外角の和は何度でしょう。";
  reworded.instruction = "頂点を動かしてみよう。";
  auto console = std::make_unique<testing::RecordingConsole>();
  console->Type("{right}");
  LessonState state{};
  LessonPhase phase;
  try {
    RunLesson(*console, state, reworded, phase);
  } catch (...) {  // the keys ran out at the editing wait
  }
  EXPECT_EQ(phase.phase, Phase::EditingShape);
  EXPECT_EQ(phase.row, &reworded);
  const MovableVertices movable = MovableIn(phase, state);
  ASSERT_EQ(movable.count, 2U);
  EXPECT_EQ(movable.items[0].at.x, state.AX);
  EXPECT_TRUE(console->screen().Shows(24, 2, reworded.question));
}

TEST(HeldKeys, OnlyTheKeyThatEndsThingsActsOncePerPress) {
  EXPECT_FALSE(RepeatsWhenHeld(Key{'1'}));
  for (Key key : {kKeyRight, kKeyLeft, kKeyUp, kKeyDown, Key{'2'}, Key{'9'}, Key{'a'}, Key{' '}}) {
    EXPECT_TRUE(RepeatsWhenHeld(key)) << key.code();
  }
}

}  // namespace
}  // namespace gaikaku
