// Shape editing: the key bindings, what each key does to the screen, and keys typed meanwhile.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lesson/edit_shape.h"
#include "lesson/figure.h"
#include "shell/shell.h"
#include "tests/program_test.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using namespace gaikaku::testing;
using Lines = std::vector<std::string>;

// Drives shape editing with scripted keys through a recording console, then checks the logged
// calls, the waits for keys and the lesson state. The binding cases load a lesson, draw it and
// call EditShape directly, with one key and then "1". The fixture tests run the whole program, so
// the first key of their script picks the lesson from the menu. The fixture holds one console and
// one state; a test that runs twice has to replace both first, or old calls and moved vertices
// would carry over.
struct Delta {
  float LessonState::*field;
  float change;
};

struct BindingCase {
  std::size_t row;
  std::string key;
  std::vector<Delta> deltas;  // empty: the key moves nothing
};

// gtest accepts only letters, digits and underscores in a case name, so the braces and the blank
// have to go: row 1 with "{right}" becomes row1_right. Names must also be unique, which holds
// because no row lists a key twice.
std::string CaseName(const ::testing::TestParamInfo<BindingCase>& p) {
  std::string key = p.param.key;
  if (key == "{right}") key = "right";
  if (key == "{left}") key = "left";
  if (key == "{up}") key = "up";
  if (key == "{down}") key = "down";
  if (key == " ") key = "space";
  return "row" + std::to_string(p.param.row) + "_" + key;
}

void PrintTo(const BindingCase& c, std::ostream* os) {
  *os << kPolygonLessons[c.row].sides << " sides, key " << c.key;
}

class BindingTest : public ::testing::TestWithParam<BindingCase> {};

// One key, then "1": exactly the bound coordinate changes, by 10, and nothing else.
TEST_P(BindingTest, KeyMovesExactlyItsCoordinate) {
  const BindingCase& c = GetParam();
  const PolygonLesson& row = kPolygonLessons[c.row];
  auto console = std::make_unique<RecordingConsole>();
  LessonState state{};
  LoadLesson(state, row);
  DrawFigure(*console, state, row);
  LessonState expected = state;
  for (const Delta& d : c.deltas) expected.*d.field += d.change;
  expected.A = Key{'1'};
  // The "1" makes EditShape return. It is not lost to the discarding after a move, because
  // scripted keys arrive one per wait.
  console->Type(c.key + "1");
  EditShape(*console, state, row);
  // The figure drawn after a move stores new extension points and scratch fields; compare the
  // vertex fields and the rest of the record apart from those.
  for (SlotId slot : {SlotId::A, SlotId::B, SlotId::C, SlotId::D, SlotId::E, SlotId::K}) {
    // Slots outside the lesson's outline are compared too, so a key that moved an unused
    // coordinate, such as slot C in the triangle, would fail here.
    const PointFields f = SlotOf(slot).vertex;
    EXPECT_EQ(state.*f.x, expected.*f.x) << static_cast<int>(slot);
    EXPECT_EQ(state.*f.y, expected.*f.y) << static_cast<int>(slot);
  }
  EXPECT_EQ(state.A, expected.A);
  EXPECT_EQ(state.II, 10.0F);
  const bool moved = !c.deltas.empty();
  EXPECT_EQ(console->Only(Op::DrawPolyline).size(), moved ? 2u : 1u);
}

// Builds 64 cases: each of the four rows gets the four cursor keys, eight keys without effect and
// the four digits. "1" is left out because it ends the editing instead of being ignored.
std::vector<BindingCase> AllBindings() {
  std::vector<BindingCase> cases;
  const std::pair<std::string, std::vector<Delta>> arrows[] = {
      {"{right}", {{&LessonState::AX, 10}}},
      {"{left}", {{&LessonState::AX, -10}}},
      {"{up}", {{&LessonState::AY, -10}}},
      {"{down}", {{&LessonState::AY, 10}}},
  };
  for (std::size_t row = 0; row < 4; ++row) {
    for (const auto& [key, deltas] : arrows) cases.push_back({row, key, deltas});
    for (const char* other : {"5", "0", "3", "7", "9", "a", " ", "x"}) cases.push_back({row, other, {}});
  }
  // The digit keys: none in the triangle, slot C in the quadrilateral, slot D in the others.
  for (const char* digit : {"6", "4", "8", "2"}) cases.push_back({0, digit, {}});
  const std::pair<float LessonState::*, float LessonState::*> digitSlot[] = {
      {&LessonState::CX, &LessonState::CY},
      {&LessonState::DX, &LessonState::DY},
      {&LessonState::DX, &LessonState::DY},
  };
  for (std::size_t row = 1; row < 4; ++row) {
    const auto [x, y] = digitSlot[row - 1];
    cases.push_back({row, "6", {{x, 10}}});
    cases.push_back({row, "4", {{x, -10}}});
    cases.push_back({row, "8", {{y, -10}}});
    cases.push_back({row, "2", {{y, 10}}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Keys, BindingTest, ::testing::ValuesIn(AllBindings()), CaseName);

// A slot's name and the letter drawn at its vertex differ: the quadrilateral's slots A, B, C, D
// are lettered Ｄ, Ａ, Ｂ, Ｃ. Key bindings go by the slot.
TEST(EditShape, DigitKeysMoveTheVertexLetteredAsTheLessonSays) {
  EXPECT_EQ(Quadrilateral().digitSlot, SlotId::C);
  EXPECT_EQ(LabelOf(Quadrilateral(), SlotId::C), "\uFF22");
  EXPECT_EQ(LabelOf(Pentagon(), SlotId::D), "\uFF23");
  EXPECT_EQ(LabelOf(Hexagon(), SlotId::D), "\uFF23");
  EXPECT_FALSE(Triangle().digitSlot.has_value());
  // The cursor keys move slot A, lettered Ａ, Ｄ, Ｅ, Ｆ.
  const char* const letters[] = {"\uFF21", "\uFF24", "\uFF25", "\uFF26"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(LabelOf(kPolygonLessons[i], SlotId::A), letters[i]);
}

class EditShapeTest : public ProgramTest {
 protected:
  static std::size_t Count(const std::vector<Call>& calls, Op op) {
    std::size_t n = 0;
    for (const Call& c : calls) n += c.op == op ? 1 : 0;
    return n;
  }
};

TEST_F(EditShapeTest, EveryKeyClearsAndPrintsTheHeaderOnlyAMoveDrawsAndDiscards) {
  // Quadrilateral: move, unbound, unbound, digit move, unbound, then stop.
  Run("2{right}55" "6x");
  // Segments are the stretches of calls between waits. Six keys give eight: one before the first
  // wait, one after each key, and one after the final wait, which finds no key. The first editing
  // key is therefore answered in segment 2.
  const auto segments = console->Segments();
  ASSERT_EQ(segments.size(), 8u);
  const std::size_t header = 7;  // ClearScreen and the six header calls
  const bool moves[] = {true, false, false, true, false};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& s = segments[2 + i];
    ASSERT_GE(s.size(), header) << i;
    EXPECT_EQ(s[0].op, Op::ClearScreen) << i;
    EXPECT_EQ(Count(s, Op::PrintText), 2u) << i;
    if (moves[i]) {
      // One outline plus a segment, a dot and a letter for each of four vertices makes 1 + 3 x 4 =
      // 13. The single PollKey shows that nothing was waiting to be discarded.
      EXPECT_EQ(s.size(), header + 13 + 1) << i;  // figure of 13 drawing calls, one PollKey
      EXPECT_EQ(s[header].op, Op::DrawPolyline) << i;
      EXPECT_EQ(s.back().op, Op::PollKey) << i;
    } else {
      EXPECT_EQ(s.size(), header) << i;
    }
  }
}

TEST_F(EditShapeTest, UnboundKeyLeavesOnlyTheHeaderThenAMoveBringsTheFigureBack) {
  Run("2{right}5");
  {
    bool blank = true;
    for (std::uint8_t p : console->screen().graphics()) blank = blank && p == 0;
    EXPECT_TRUE(blank) << "the figure is gone after an unbound key";
    EXPECT_EQ(console->screen().cell(24, 2).character, U'四');
    EXPECT_EQ(console->screen().cell(10, 22).character, U'矢');
  }
  console = std::make_unique<RecordingConsole>();
  state = LessonState{};
  Run("2{right}55{down}");
  const auto polylines = console->Only(Op::DrawPolyline);
  ASSERT_EQ(polylines.size(), 3u);
  // Both moves add up in the state: 300 + 10 and 50 + 10. The two unbound keys cleared the drawing
  // but left the coordinates alone, and they add no outline to the three.
  EXPECT_EQ(Describe(polylines.back()),
            "DrawPolyline (310,60) (80,200) (300,350) (520,200) (310,60) c15");
  bool drawn = false;
  for (std::uint8_t p : console->screen().graphics()) drawn = drawn || p == 15;
  EXPECT_TRUE(drawn);
}

TEST_F(EditShapeTest, OneAfterAnUnboundKeyGoesToGatheringWithoutEditingDrawing) {
  Run("2{right}51");
  const auto segments = console->Segments();
  ASSERT_EQ(segments.size(), 6u);
  const auto& last = segments[4];  // after "1": cleared, header, then the gathering's set-up
  EXPECT_EQ(last[0].op, Op::ClearScreen);
  EXPECT_EQ(Count(last, Op::DrawPolyline), 1u);
  EXPECT_EQ(Count(last, Op::PollKey), 0u);
  // The one figure is the gathering's: the centre marker follows it.
  bool marker = false;
  for (const Call& c : last) marker = marker || (c.op == Op::DrawCircle && c.radius == 3.0F);
  EXPECT_TRUE(marker);
  EXPECT_EQ(last[0].state.AX, 310.0F);
}

TEST_F(EditShapeTest, OneAsFirstKeyClearsPrintsHeaderAndGathersTheStartShape) {
  Run("11");
  const auto segments = console->Segments();
  ASSERT_EQ(segments.size(), 4u);
  const Lines got = Describe(segments[2]);
  ASSERT_GT(got.size(), 8u);
  // Entries 3 and 6 are the printed texts. They are taken from the log itself, so this comparison
  // is about the order of the calls, not the wording.
  EXPECT_EQ(Lines(got.begin(), got.begin() + 8),
            (Lines{"ClearScreen", "SetColor 5", "Locate 24 2", got[3], "SetColor 7", "Locate 10 22", got[6],
                   "DrawPolyline (300,50) (80,300) (520,300) (300,50) c15"}));
  EXPECT_EQ(segments[2][0].state.A, Key{'1'});
}

TEST_F(EditShapeTest, KeyTypedWhileTheFirstFigureIsDrawnIsTheFirstEditingKey) {
  console->Type("2");
  console->TypeWhileDrawing("{right}", 1, 1);  // during the outline of the first figure
  RunProgram(*console, state);
  const auto waits = console->Waits();
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(Describe(waits[1]), "WaitKey {right}");
  // Drawing the first figure does not discard keys, unlike the redraw after a move, so the early
  // {right} is still there for the first editing wait.
  EXPECT_EQ(Count(console->Segments()[1], Op::PollKey), 0u);
  EXPECT_EQ(state.AX, 310.0F);
}

TEST_F(EditShapeTest, OneTypedAheadEndsTheEditingAtOnce) {
  console->Type("4x");
  // The hexagon's figure has 1 + 3 x 6 = 19 calls, so the key arrives with the last letter. It is
  // read before the "x" that was scripted earlier.
  console->TypeWhileDrawing("1", 1, 19);  // during the letters of the hexagon's first figure
  RunProgram(*console, state);
  const auto waits = console->Waits();
  ASSERT_GE(waits.size(), 3u);
  EXPECT_EQ(Describe(waits[1]), "WaitKey 1");
  EXPECT_EQ(state.CON, 0.0F);  // "x" was the first gathering step
  EXPECT_EQ(state.KAI, 4.0F);
}

TEST_F(EditShapeTest, OneTypedWhileAMoveIsDrawnIsDiscardedAndEditingGoesOn) {
  console->Type("2{right}{right}");
  console->TypeWhileDrawing("1", 2, 3);
  RunProgram(*console, state);
  const auto waits = console->Waits();
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(Describe(waits[2]), "WaitKey {right}");
  // Discarding repeats until a poll returns an empty key: the first redraw needs two polls, one
  // for "1" and one to find nothing, the second redraw only one.
  const auto polls = Describe(console->Only(Op::PollKey));
  EXPECT_EQ(polls, (Lines{"PollKey 1", "PollKey ''", "PollKey ''"}));
  EXPECT_EQ(state.AX, 320.0F);
  EXPECT_EQ(state.KAI, 0.0F);  // no gathering started
  for (const Call& c : console->Only(Op::DrawCircle)) EXPECT_EQ(c.radius, 4.0F);
}

TEST_F(EditShapeTest, SeveralKeysTypedDuringOneMoveAreAllLost) {
  console->Type("3{down}");
  console->TypeWhileDrawing("{right}{right}6x", 2, 1);
  console->TypeWhileDrawing("88", 2, 15);
  RunProgram(*console, state);
  // Only {down} took effect, 50 + 10. A surviving key would show below: {right} in AX, "6" in DX,
  // "8" in DY.
  EXPECT_EQ(state.AY, 60.0F);
  EXPECT_EQ(state.AX, 150.0F);
  EXPECT_EQ(state.DX, 580.0F);
  EXPECT_EQ(state.DY, 250.0F);
  EXPECT_EQ(console->Waits().size(), 3u);
}

TEST_F(EditShapeTest, KeysAfterAnUnboundKeyAreReadOneByOne) {
  // Three keys at once: the unbound "5" discards nothing, so the first cursor key is read at
  // the next wait; the move's redraw then throws the second one away.
  Run("2(5{right}{right})");
  const auto waits = console->Waits();
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(Describe(waits[1]), "WaitKey 5");
  EXPECT_EQ(Describe(waits[2]), "WaitKey {right}");
  EXPECT_EQ(Describe(console->Only(Op::PollKey)), (Lines{"PollKey {right}", "PollKey ''"}));
  EXPECT_EQ(state.AX, 310.0F);
}

TEST_F(EditShapeTest, TenRightThenTenLeftRestoresTheStartExactly) {
  for (const PolygonLesson& row : kPolygonLessons) {
    console = std::make_unique<RecordingConsole>();
    state = LessonState{};
    std::string keys(1, row.menuKey.code());
    for (int i = 0; i < 10; ++i) keys += "{right}{up}";
    if (row.digitSlot) keys += "66666666664444444444";
    for (int i = 0; i < 10; ++i) keys += "{left}{down}";
    Run(keys);
    for (int s = 0; s < row.sides; ++s) {
      const PointFields f = SlotOf(row.outline[static_cast<std::size_t>(s)]).vertex;
      // Exact comparison works because floats hold whole numbers of this size without rounding, so
      // ten steps of 10 out and ten back cancel.
      EXPECT_EQ(state.*f.x, row.start[static_cast<std::size_t>(s)].x) << row.sides << " slot " << s;
      EXPECT_EQ(state.*f.y, row.start[static_cast<std::size_t>(s)].y) << row.sides << " slot " << s;
    }
  }
}

TEST_F(EditShapeTest, TriangleVertexMovedOffTheSurfaceIsDrawnWithoutComplaint) {
  std::string keys = "1";
  for (int i = 0; i < 10; ++i) keys += "{right}";
  for (int i = 0; i < 10; ++i) keys += "{up}";
  Run(keys);
  // The vertex goes from (300,50) to (400,-50). It is not held at the edge, and the console gets
  // the negative coordinate as it is.
  EXPECT_EQ(state.AX, 400.0F);
  EXPECT_EQ(state.AY, -50.0F);
  const auto symbols = console->Only(Op::DrawSymbol);
  ASSERT_GE(symbols.size(), 3u);
  EXPECT_EQ(Describe(symbols[symbols.size() - 3]), "DrawSymbol (368,-50) \uFF21 c13");
  const auto polylines = console->Only(Op::DrawPolyline);
  EXPECT_EQ(Describe(polylines.back()), "DrawPolyline (400,-50) (80,300) (520,300) (400,-50) c15");
  // The visible part of side A-B is still drawn: it passes (240, 125).
  EXPECT_EQ(PixelAt(console->screen().graphics(), 240, 125), 15);
}

TEST_F(EditShapeTest, SlotAOnSlotBMakesAZeroSideAndTheFigureIsStillDrawn) {
  std::string keys = "2";
  // 22 x 10 takes 300 to 80 and 15 x 10 takes 50 to 200, exactly the start point of slot B.
  for (int i = 0; i < 22; ++i) keys += "{left}";
  for (int i = 0; i < 15; ++i) keys += "{down}";
  Run(keys);
  EXPECT_EQ(state.AX, 80.0F);
  EXPECT_EQ(state.AY, 200.0F);
  EXPECT_EQ(state.FX, state.AX);
  EXPECT_EQ(state.FY, state.AY);
  const auto lines = console->Only(Op::DrawLine);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(Describe(lines[lines.size() - 4]), "DrawLine (80,200)-(80,200) c15");
}

TEST_F(EditShapeTest, NoCoordinateIsBounded) {
  std::string keys = "3";
  for (int i = 0; i < 300; ++i) keys += "{left}";
  for (int i = 0; i < 200; ++i) keys += "8";
  Run(keys);
  EXPECT_EQ(state.AX, 150.0F - 3000.0F);
  EXPECT_EQ(state.DY, 250.0F - 2000.0F);
  // The extension points follow the vertices without a limit as well: 2 x -2850 - 80 = -5780.
  EXPECT_EQ(state.FX, 2 * state.AX - state.BX);
  EXPECT_EQ(state.IY, 2 * state.DY - state.EY);
}

TEST_F(EditShapeTest, AfterAMoveAIsEmptyAndOnReturnItHoldsOne) {
  Run("2{right}");
  EXPECT_TRUE(state.A.empty());
  console = std::make_unique<RecordingConsole>();
  LessonState s{};
  LoadLesson(s, Quadrilateral());
  console->Type("{up}1");
  EditShape(*console, s, Quadrilateral());
  EXPECT_EQ(s.A, Key{'1'});
  // On return the screen has just been cleared and holds the header only.
  const auto calls = Describe(console->calls());
  // The last seven calls are the clear and the six header calls. The size check comes first
  // because calls.size() - 7 is unsigned and would wrap for a shorter log.
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(calls[calls.size() - 7], "ClearScreen");
  EXPECT_EQ(calls.back().rfind("PrintText[7] ", 0), 0u);
}

}  // namespace
}  // namespace gaikaku
