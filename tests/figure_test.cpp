// The figure: outline, extension points and segments, angle dots and letters, value for value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lesson/figure.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using namespace gaikaku::testing;
using Lines = std::vector<std::string>;

// Draws the lessons' figures into a recording console and checks the calls and the numbers left in
// the state. Some tests compare a start figure with a written-out list; the parameterized one
// draws every row in six shapes and recomputes each value from the drawing rules, and the last
// ones call KAN alone. The figure tests fill the state with this sentinel, then LoadLesson
// overwrites what the lesson uses, so a field still holding it was never written. Half values are
// exact in a float, so it can be compared with EXPECT_EQ.
constexpr float kSentinel = 12345.5F;

// A state where every number holds a value no lesson computes, so untouched fields show.
LessonState SentinelState() {
  LessonState s{};
  for (const NamedField& f : kNumberFields) s.*f.field = kSentinel;
  return s;
}

constexpr SlotId kAllSlots[] = {SlotId::A, SlotId::B, SlotId::C, SlotId::D, SlotId::E, SlotId::K};

bool InRow(const PolygonLesson& row, SlotId slot) {
  for (SlotId s : row.Outline()) {
    if (s == slot) return true;
  }
  return false;
}

// KAN worked out step by step, in its fixed order, in double precision.
double KanByTheSteps(double ritu, double x1, double x2, double x3) {
  double s = x2 + x3;
  s = s / 2;
  s = s + x1;
  s = s / 2;
  s = s - x1;
  s = s * ritu;
  return x1 + s;
}

class FigureTest : public ::testing::Test {
 protected:
  std::unique_ptr<RecordingConsole> console = std::make_unique<RecordingConsole>();
  LessonState state = SentinelState();

  // Observe comes before the drawing so that each logged call carries a copy of the state at that
  // moment; the tests use those copies to see values that later calls overwrite.
  void Draw(const PolygonLesson& row) {
    console->Observe(state);
    DrawFigure(*console, state, row);
  }
};

TEST_F(FigureTest, PentagonStartFigureValueForValue) {
  LoadLesson(state, Pentagon());
  Draw(Pentagon());
  const Lines expected = {
      "DrawPolyline (150,50) (80,200) (350,350) (580,250) (470,100) (150,50) c15",
      "DrawLine (150,50)-(220,-100) c15",
      "DrawLine (80,200)-(-190,50) c15",
      "DrawLine (350,350)-(120,450) c15",
      "DrawLine (580,250)-(690,400) c15",
      "DrawLine (470,100)-(790,150) c15",
      "DrawCircle (169.5,45) r4 c6",
      "DrawCircle (70,185) r4 c5",
      "DrawCircle (325,347.5) r4 c4",
      "DrawCircle (574,262.5) r4 c3",
      "DrawCircle (491.5,110) r4 c2",
      "DrawSymbol (118,50) \uFF25 c13",
      "DrawSymbol (48,200) \uFF21 c11",
      "DrawSymbol (318,350) \uFF22 c9",
      "DrawSymbol (548,250) \uFF23 c7",
      "DrawSymbol (438,100) \uFF24 c5",
  };
  EXPECT_EQ(Describe(console->calls()), expected);

  // An extension point is twice the vertex minus the next vertex: 2 x 150 - 80 = 220 and 2 x 50 -
  // 200 = -100.
  EXPECT_EQ(state.FX, 220.0F);
  EXPECT_EQ(state.FY, -100.0F);
  EXPECT_EQ(state.GX, -190.0F);
  EXPECT_EQ(state.GY, 50.0F);
  EXPECT_EQ(state.HX, 120.0F);
  EXPECT_EQ(state.HY, 450.0F);
  EXPECT_EQ(state.IX, 690.0F);
  EXPECT_EQ(state.IY, 400.0F);
  EXPECT_EQ(state.JX, 790.0F);
  EXPECT_EQ(state.JY, 150.0F);
  // The scratch fields hold the last slot's dot.
  EXPECT_EQ(state.XX1, 470.0F);
  EXPECT_EQ(state.XX2, 790.0F);
  EXPECT_EQ(state.XX3, 580.0F);
  EXPECT_EQ(state.YY1, 100.0F);
  EXPECT_EQ(state.YY2, 150.0F);
  EXPECT_EQ(state.YY3, 250.0F);
  EXPECT_EQ(state.IRO5, 2.0F);
  // From the values above: (790 + 580) / 2 = 685, the mean of that and 470 is 577.5, which is
  // 107.5 from the apex; a fifth of it is 21.5, and 470 + 21.5 = 491.5.
  EXPECT_EQ(state.TENX, 491.5F);
  EXPECT_EQ(state.TENY, 110.0F);
  // Slot K is no part of the pentagon.
  EXPECT_EQ(state.LX, kSentinel);
  EXPECT_EQ(state.LY, kSentinel);
}

TEST_F(FigureTest, PentagonScratchFieldsAtEachDot) {
  LoadLesson(state, Pentagon());
  Draw(Pentagon());
  const auto circles = console->Only(Op::DrawCircle);
  ASSERT_EQ(circles.size(), 5u);
  struct Dot {
    float xx1, xx2, xx3, yy1, yy2, yy3, iro5, tenx, teny;
  };
  const Dot dots[] = {
      {150, 220, 470, 50, -100, 100, 6, 169.5F, 45},
      {80, -190, 150, 200, 50, 50, 5, 70, 185},
      {350, 120, 80, 350, 450, 200, 4, 325, 347.5F},
      {580, 690, 350, 250, 400, 350, 3, 574, 262.5F},
      {470, 790, 580, 100, 150, 250, 2, 491.5F, 110},
  };
  // All dots share one set of scratch fields, so after the drawing only the last dot's values are
  // left. The earlier ones can be read only from the state copied with each circle.
  for (std::size_t i = 0; i < 5; ++i) {
    const LessonState& s = circles[i].state;
    EXPECT_EQ(s.XX1, dots[i].xx1) << i;
    EXPECT_EQ(s.XX2, dots[i].xx2) << i;
    EXPECT_EQ(s.XX3, dots[i].xx3) << i;
    EXPECT_EQ(s.YY1, dots[i].yy1) << i;
    EXPECT_EQ(s.YY2, dots[i].yy2) << i;
    EXPECT_EQ(s.YY3, dots[i].yy3) << i;
    EXPECT_EQ(s.IRO5, dots[i].iro5) << i;
    EXPECT_EQ(s.TENX, dots[i].tenx) << i;
    EXPECT_EQ(s.TENY, dots[i].teny) << i;
  }
}

// Shapes to draw every row in: the start points, an edited shape and degenerate ones.
struct Shape {
  const char* name;
  // Vertex of the i-th outline slot; null: keep the row's start points.
  Point (*vertex)(const PolygonLesson& row, int i);
};

Point StartShape(const PolygonLesson& row, int i) {
  return {row.start[static_cast<std::size_t>(i)].x, row.start[static_cast<std::size_t>(i)].y};
}
// Shifts each vertex by a fixed mix of tens, -20 to 20 across and 0 to 30 upwards, so that runs
// are repeatable: vertex 1 moves by (0,-30), vertex 2 by (20,-20).
Point EditedShape(const PolygonLesson& row, int i) {
  const Point p = StartShape(row, i);
  return {p.x + static_cast<float>(10 * ((i * 7) % 5) - 20), p.y - static_cast<float>(10 * ((i * 3) % 4))};
}
Point OnePoint(const PolygonLesson&, int) { return {320, 200}; }
Point Crossed(const PolygonLesson& row, int i) {
  const Point p = StartShape(row, i);
  return i % 2 == 0 ? Point{p.x, 400 - p.y} : p;  // every other vertex mirrored: sides cross
}
// Puts the first two vertices far outside the screen. Near 1e7 neighbouring floats are 1 apart, so
// intermediate sums kept in float would lose fractions that double precision keeps.
Point FarOff(const PolygonLesson& row, int i) {
  const Point p = StartShape(row, i);
  return i == 0 ? Point{-30000, 50000} : i == 1 ? Point{1e7F, -1e7F} : p;
}
Point Stacked(const PolygonLesson& row, int i) {
  // Vertex i on vertex i+1 for the first two, so one side has length zero and one vertex lies
  // on its preceding vertex.
  return i == 0 ? StartShape(row, 1) : StartShape(row, i);
}

const Shape kShapes[] = {{"start", StartShape}, {"edited", EditedShape}, {"onePoint", OnePoint},
                         {"crossed", Crossed},  {"farOff", FarOff},      {"stacked", Stacked}};

struct FigureCase {
  std::size_t row;
  Shape shape;
};

void PrintTo(const FigureCase& c, std::ostream* os) {
  *os << kPolygonLessons[c.row].sides << " sides, " << c.shape.name;
}

class FigureRulesTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(FigureRulesTest, OrderAndValuesFollowTheRules) {
  const PolygonLesson& row = kPolygonLessons[GetParam().row];
  const Shape& shape = GetParam().shape;
  auto console = std::make_unique<RecordingConsole>();
  LessonState state = SentinelState();
  LoadLesson(state, row);
  const auto outline = row.Outline();
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = shape.vertex(row, static_cast<int>(i));
    const PointFields f = SlotOf(outline[i]).vertex;
    state.*f.x = p.x;
    state.*f.y = p.y;
  }
  // The expected values come from this copy, not from the state after drawing, so a drawing that
  // changed a vertex could not change its own expectation with it.
  const LessonState before = state;
  console->Observe(state);
  DrawFigure(*console, state, row);  // must not fail, whatever the shape

  const auto& calls = console->calls();
  ASSERT_EQ(calls.size(), 1 + 3 * n);
  // The index wraps, so V(n) is the first vertex again and closes the outline. V reads the copy
  // made before drawing, while E reads the state afterwards, because extension points exist only
  // once the figure is drawn.
  const auto V = [&](std::size_t i) { return PointOf(before, outline[i % n], PointKind::Vertex); };
  const auto E = [&](std::size_t i) { return PointOf(state, outline[i], PointKind::Extension); };

  // 1. The outline through n + 1 points, closed, in colour IRO.
  ASSERT_EQ(calls[0].op, Op::DrawPolyline);
  ASSERT_EQ(calls[0].points.size(), n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    EXPECT_EQ(PointText(calls[0].points[i]), PointText(V(i))) << i;
  }
  EXPECT_EQ(calls[0].color, 15);
  // Extension points are computed after the outline is drawn...
  for (SlotId slot : outline) {
    EXPECT_EQ(PointText(PointOf(calls[0].state, slot, PointKind::Extension)), PointText({kSentinel, kSentinel}));
  }
  // 2. ... and every one of them is stored before the first segment: 2 x vertex - next vertex.
  for (std::size_t i = 0; i < n; ++i) {
    const Point v = V(i);
    const Point next = V(i + 1);
    // The 2.0 makes the arithmetic double, with a single rounding to float at the end; rounding in
    // between could give another last digit for the far-off shape.
    const Point expected{static_cast<float>(2.0 * v.x - next.x), static_cast<float>(2.0 * v.y - next.y)};
    EXPECT_EQ(PointText(E(i)), PointText(expected)) << i;
    EXPECT_EQ(PointText(PointOf(calls[1].state, outline[i], PointKind::Extension)), PointText(expected)) << i;
  }
  // 3. Segments from each vertex to its extension point.
  for (std::size_t i = 0; i < n; ++i) {
    const Call& c = calls[1 + i];
    ASSERT_EQ(c.op, Op::DrawLine) << i;
    EXPECT_EQ(PointText(c.points[0]), PointText(V(i))) << i;
    EXPECT_EQ(PointText(c.points[1]), PointText(E(i))) << i;
    EXPECT_EQ(c.color, 15);
  }
  // 4. Dots, from apex, extension point and preceding vertex, in the slot's colour.
  for (std::size_t i = 0; i < n; ++i) {
    const Call& c = calls[1 + n + i];
    ASSERT_EQ(c.op, Op::DrawCircle) << i;
    const Point v = V(i);
    const Point e = E(i);
    // Adding n - 1 steps back by one around the outline. For i = 0 it gives the last vertex, where
    // i - 1 would wrap around as an unsigned number.
    const Point prev = V(i + n - 1);
    // The stored float is widened instead of writing a double literal, since 0.2F and 0.2 are
    // different numbers and the comparison allows no tolerance.
    const double ritu = static_cast<double>(state.RITU);
    const Point dot{static_cast<float>(KanByTheSteps(ritu, v.x, e.x, prev.x)),
                    static_cast<float>(KanByTheSteps(ritu, v.y, e.y, prev.y))};
    EXPECT_EQ(PointText(c.points[0]), PointText(dot)) << i;
    EXPECT_EQ(c.radius, 4.0F);
    EXPECT_EQ(c.color, SlotOf(outline[i]).dotColor) << i;
    EXPECT_EQ(c.state.XX1, v.x);
    EXPECT_EQ(c.state.XX2, e.x);
    EXPECT_EQ(c.state.XX3, prev.x);
    EXPECT_EQ(c.state.YY1, v.y);
    EXPECT_EQ(c.state.YY2, e.y);
    EXPECT_EQ(c.state.YY3, prev.y);
    EXPECT_EQ(c.state.IRO5, static_cast<float>(SlotOf(outline[i]).dotColor));
    EXPECT_EQ(c.state.TENX, dot.x);
    EXPECT_EQ(c.state.TENY, dot.y);
  }
  // 5. Letters 32 pixels left of each vertex, in the slot's letter colour.
  for (std::size_t i = 0; i < n; ++i) {
    const Call& c = calls[1 + 2 * n + i];
    ASSERT_EQ(c.op, Op::DrawSymbol) << i;
    const Point v = V(i);
    EXPECT_EQ(PointText(c.points[0]), PointText({static_cast<float>(v.x - 32.0), v.y})) << i;
    EXPECT_EQ(c.text, row.labels[i]);
    EXPECT_EQ(c.color, SlotOf(outline[i]).labelColor) << i;
  }
  // Vertices are read only; fields of other slots are left as they were.
  for (SlotId slot : kAllSlots) {
    EXPECT_EQ(PointText(PointOf(state, slot, PointKind::Vertex)), PointText(PointOf(before, slot, PointKind::Vertex)));
    EXPECT_EQ(PointText(PointOf(state, slot, PointKind::ApexCopy)), PointText({kSentinel, kSentinel}));
    EXPECT_EQ(PointText(PointOf(state, slot, PointKind::Offset)), PointText({kSentinel, kSentinel}));
    if (!InRow(row, slot)) {
      EXPECT_EQ(PointText(PointOf(state, slot, PointKind::Extension)), PointText({kSentinel, kSentinel}))
          << static_cast<int>(slot);
    }
  }
  for (float LessonState::*f : {&LessonState::TYUX, &LessonState::TYUY, &LessonState::KAI, &LessonState::CON}) {
    EXPECT_EQ(state.*f, kSentinel);
  }
}

std::vector<FigureCase> AllFigureCases() {
  std::vector<FigureCase> cases;
  for (std::size_t row = 0; row < 4; ++row) {
    for (const Shape& shape : kShapes) cases.push_back({row, shape});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RowsAndShapes, FigureRulesTest, ::testing::ValuesIn(AllFigureCases()),
                         [](const ::testing::TestParamInfo<FigureCase>& p) {
                           // Four rows times six shapes give 24 names such as sides5_onePoint.
                           // gtest allows no spaces or hyphens in them, so a new shape's name has
                           // to keep to letters, digits and underscores.
                           return "sides" + std::to_string(kPolygonLessons[p.param.row].sides) + "_" +
                                  p.param.shape.name;
                         });

TEST_F(FigureTest, TriangleUsesSlotDForItsThirdVertex) {
  LoadLesson(state, Triangle());
  Draw(Triangle());
  const Lines expected = {
      "DrawPolyline (300,50) (80,300) (520,300) (300,50) c15",
      "DrawLine (300,50)-(520,-200) c15",
      "DrawLine (80,300)-(-360,300) c15",
      "DrawLine (520,300)-(740,550) c15",
      "DrawCircle (322,50) r4 c6",
      "DrawCircle (69,287.5) r4 c5",
      "DrawCircle (509,312.5) r4 c3",
      "DrawSymbol (268,50) \uFF21 c13",
      "DrawSymbol (48,300) \uFF22 c11",
      "DrawSymbol (488,300) \uFF23 c7",
  };
  EXPECT_EQ(Describe(console->calls()), expected);
  EXPECT_EQ(state.HX, kSentinel);
  EXPECT_EQ(state.HY, kSentinel);
  // Neighbours follow the row's outline, not the order of the slot names: B is followed by D
  // because the triangle leaves out C, and D wraps round to A.
  EXPECT_EQ(NextSlot(Triangle(), SlotId::B), SlotId::D);
  EXPECT_EQ(NextSlot(Triangle(), SlotId::D), SlotId::A);
  EXPECT_EQ(PrevSlot(Triangle(), SlotId::A), SlotId::D);
}

TEST_F(FigureTest, QuadrilateralLeavesTheFieldsOfEAndKUnwritten) {
  LoadLesson(state, Quadrilateral());
  Draw(Quadrilateral());
  // The first four are extension points, which drawing skips for slots outside the outline; the
  // last four are vertices, which LoadLesson leaves alone for the same slots.
  for (float LessonState::*f : {&LessonState::JX, &LessonState::JY, &LessonState::LX, &LessonState::LY,
                                &LessonState::EX, &LessonState::EY, &LessonState::KX, &LessonState::KY}) {
    EXPECT_EQ(state.*f, kSentinel);
  }
}

TEST_F(FigureTest, VertexOnItsNextVertexGetsAZeroSegmentAndItsDotOnTheOtherSide) {
  LoadLesson(state, Quadrilateral());
  state.AX = 80;  // A onto B, its next vertex
  state.AY = 200;
  // The extension point is 2 x 80 - 80 = 80, on the vertex itself. The dot then depends on the
  // preceding vertex at 520 alone: (80 + 520) / 2 = 300, mean with 80 is 190, 110 from the apex,
  // and a fifth of that is 22.
  Draw(Quadrilateral());
  EXPECT_EQ(state.FX, 80.0F);
  EXPECT_EQ(state.FY, 200.0F);
  const auto lines = Describe(console->Only(Op::DrawLine));
  EXPECT_EQ(lines[0], "DrawLine (80,200)-(80,200) c15");
  // The dot lies on side A-D, one twentieth of its 440 pixels from A.
  EXPECT_EQ(Describe(console->Only(Op::DrawCircle)[0]), "DrawCircle (102,200) r4 c6");
}

TEST_F(FigureTest, VertexOnItsPrecedingVertexGetsItsDotOnItsOwnExtension) {
  LoadLesson(state, Quadrilateral());
  state.CX = 80;  // C onto B, its preceding vertex
  state.CY = 200;
  // Here the preceding vertex adds nothing and the extension point at 2 x 80 - 520 = -360 pulls
  // the dot left: (-360 + 80) / 2 = -140, mean with 80 is -30, and 80 - 110 / 5 = 58.
  Draw(Quadrilateral());
  EXPECT_EQ(state.HX, -360.0F);
  EXPECT_EQ(state.HY, 200.0F);
  // On the segment from C (80, 200) to (-360, 200), 22 pixels from C.
  EXPECT_EQ(Describe(console->Only(Op::DrawCircle)[2]), "DrawCircle (58,200) r4 c4");
}

TEST_F(FigureTest, NextAndPrecedingVertexTogetherPutTheDotOnTheVertex) {
  LoadLesson(state, Quadrilateral());
  state.AY = 350;  // A onto C
  Draw(Quadrilateral());
  const auto circles = Describe(console->Only(Op::DrawCircle));
  // The extension point of B is 2 x 80 - 300 = -140, and its preceding vertex lies at 300. Their
  // midpoint is 80, the apex itself, so the dot has no distance to move; the same happens at D.
  EXPECT_EQ(circles[1], "DrawCircle (80,200) r4 c5");
  EXPECT_EQ(circles[3], "DrawCircle (520,200) r4 c3");
}

TEST_F(FigureTest, AllVerticesOnOnePointPutEverythingThere) {
  LoadLesson(state, Hexagon());
  for (SlotId slot : Hexagon().Outline()) StorePoint(state, slot, PointKind::Vertex, 320, 200);
  Draw(Hexagon());
  for (SlotId slot : Hexagon().Outline()) {
    EXPECT_EQ(PointText(PointOf(state, slot, PointKind::Extension)), "(320,200)");
  }
  for (const Call& c : console->Only(Op::DrawCircle)) EXPECT_EQ(PointText(c.points[0]), "(320,200)");
}

TEST_F(FigureTest, ColoursHeldAsRealsReachTheConsoleAsPaletteNumbers) {
  LoadLesson(state, Quadrilateral());
  state.IRO = 12;
  Draw(Quadrilateral());
  EXPECT_EQ(console->Only(Op::DrawPolyline)[0].color, 12);
  for (const Call& c : console->Only(Op::DrawLine)) EXPECT_EQ(c.color, 12);
  console->ClearLog();
  state.XX1 = 100;
  state.XX2 = 120;
  state.XX3 = 60;
  state.YY1 = 10;
  state.YY2 = 30;
  state.YY3 = -50;
  state.IRO5 = 9;
  // DrawAngleDot takes its points and colour from the scratch fields, so a caller has to fill them
  // first. Across: (120 + 60) / 2 = 90, mean with 100 is 95, and 100 - 5 / 5 = 99. Down: (30 - 50)
  // / 2 = -10, mean with 10 is 0, and 10 - 10 / 5 = 8.
  DrawAngleDot(*console, state);
  EXPECT_EQ(Describe(console->calls()), Lines{"DrawCircle (99,8) r4 c9"});
  EXPECT_EQ(state.TENX, 99.0F);
  EXPECT_EQ(state.TENY, 8.0F);
}

TEST_F(FigureTest, DrawingTwiceDrawsTheSameFigureAndStoresTheSamePoints) {
  LoadLesson(state, Hexagon());
  Draw(Hexagon());
  const LessonState once = state;
  const Lines first = Describe(console->calls());
  console->ClearLog();
  Draw(Hexagon());
  // Extension points are worked out from the vertices, which drawing does not change, so nothing
  // accumulates when a figure is redrawn after each move.
  EXPECT_EQ(Describe(console->calls()), first);
  for (const NamedField& f : kNumberFields) EXPECT_EQ(state.*f.field, once.*f.field) << f.name;
}

TEST_F(FigureTest, LettersOfVerticesNearTheLeftEdgeMayFallOffTheSurface) {
  LoadLesson(state, Quadrilateral());
  state.BX = 10;
  Draw(Quadrilateral());
  // 10 - 32 = -22: the letter is not pushed back onto the screen.
  EXPECT_EQ(Describe(console->Only(Op::DrawSymbol)[1]), "DrawSymbol (-22,200) \uFF21 c11");
}

TEST(Kan, IsEvaluatedInTheStatedOrderInDoublePrecision) {
  LessonState state{};
  state.RITU = 0.2F;
  // The values are chosen so that precision shows. In the first case the sum 16777216 + 0.5 needs
  // more digits than a float has, so a float step would drop the half.
  const float cases[][3] = {
      {16777216.0F, 1.0F, 0.0F}, {150, 220, 470},   {0.1F, 0.2F, 0.3F},
      {-3e7F, 7e7F, 1.5F},       {1e-7F, 3e-8F, 0}, {123456.78F, -98765.43F, 5555.5F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KAN(state, c[0], c[1], c[2]), KanByTheSteps(static_cast<double>(state.RITU), c[0], c[1], c[2]))
        << c[0] << " " << c[1] << " " << c[2];
  }
  // The dot is a tenth of the way from the apex to the midpoint of the other two points.
  EXPECT_NEAR(KAN(state, 100, 300, 500), 100 + (400 - 100) / 10.0, 1e-5);
  // KAN reads RITU and nothing else.
  state.RITU = 0.5F;
  // (8 + 8) / 2 = 8, half is 4, times 0.5 is 2. Each step is exact in binary, so no tolerance is
  // needed.
  EXPECT_EQ(KAN(state, 0, 8, 8), 2.0);
}

TEST(Kan, ItsParametersAreValuesOfTheirOwn) {
  LessonState state{};
  state.RITU = 0.2F;
  state.XX1 = 1000;
  state.XX2 = 2000;
  state.XX3 = 3000;
  // If KAN read the scratch fields instead of its arguments, this would come out near 1150: the
  // midpoint 2500, mean with 1000 is 1750, and 1000 + 750 / 5.
  EXPECT_EQ(KAN(state, 0, 0, 0), 0.0);
  EXPECT_EQ(state.XX1, 1000.0F);
}

}  // namespace
}  // namespace gaikaku
