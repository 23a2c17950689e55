// Gathering the exterior angles: set-up, each step, letters, the end of the phase.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lesson/gather.h"
#include "tests/expected_calls.h"
#include "tests/expected_texts.h"
#include "tests/program_test.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using namespace gaikaku::testing;

// Joins n copies of one key name, so n counts key presses and not characters: Repeat("{down}", 15)
// is fifteen keys. Zero or a negative n gives an empty script.
std::string Repeat(std::string_view key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

std::string PointOfState(const LessonState& s, float LessonState::*x, float LessonState::*y) {
  return PointText({s.*x, s.*y});
}

// Sixteen keys that are not "1": each asks for one step.
constexpr const char* kStepKeys = "x{right}9{up}a5 {left}{down}0y7383z";

// The tests count waits and segments alike. Wait 0 is the menu, the editing takes the next
// `editKeys` waits, and the gathering starts after those. Segment n holds the calls that lead up
// to wait n. After "21" the set-up is therefore number 2, and the step that leaves CON = c is
// number 3 + c.
class GatherTest : public ProgramTest {
 protected:
  // The state at the i-th wait of the gathering (0: right after the set-up), for a run whose
  // editing took `editKeys` keys after the menu key.
  LessonState AtGatheringWait(std::size_t i, std::size_t editKeys = 1) const {
    // `editKeys` includes the "1" that ends the editing. With the default of 1, i = 5 reads wait
    // 7, where CON is 4: the i-th gathering wait has CON = i - 1, because the set-up leaves -1.
    return console->Waits().at(1 + editKeys + i).state;
  }
  std::vector<Call> Segment(std::size_t i) const { return console->Segments().at(i); }
};

TEST_F(GatherTest, QuadrilateralFromItsStartPointsStepByStep) {
  ASSERT_EQ(KeysOf(kStepKeys).size(), 16u);
  EXPECT_EQ(Run(std::string("21") + kStepKeys + "2"), RunEnd::InputUsedUp);
  const auto segments = console->Segments();
  // The 19 keys answer 19 waits: menu, editing and 17 in the gathering. The end prompt is the
  // twentieth wait and finds no key. One more segment follows the last wait.
  ASSERT_EQ(segments.size(), 21u);

  struct Row {
    float con;
    const char* s;
    const char* g;
    const char* a;
    const char* dot;
    const char* letter;  // "" when not drawn
  };
  // Slot B goes first. Its offset to the centre is (240,0), a quarter of which is (60,0), so S, G
  // and A all move 60 to the right at each of the four steps, and S reaches 320 at CON = 3.
  const Row table[] = {
      {-1, "(80,200)", "(-140,50)", "(300,50)", "(80,185)", "(48,200)"},
      {0, "(140,200)", "(-80,50)", "(360,50)", "(140,185)", "(108,200)"},
      {1, "(200,200)", "(-20,50)", "(420,50)", "(200,185)", "(168,200)"},
      {2, "(260,200)", "(40,50)", "(480,50)", "(260,185)", "(228,200)"},
      {3, "(320,200)", "(100,50)", "(540,50)", "(320,185)", ""},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    const Row& r = table[i];
    const LessonState s = AtGatheringWait(i);
    EXPECT_EQ(s.CON, r.con) << i;
    EXPECT_EQ(PointOfState(s, &LessonState::SX, &LessonState::SY), r.s) << i;
    EXPECT_EQ(PointOfState(s, &LessonState::GX, &LessonState::GY), r.g) << i;
    EXPECT_EQ(PointOfState(s, &LessonState::AX, &LessonState::AY), r.a) << i;
    // Slot B's dot and letter in the picture drawn before this wait.
    std::vector<std::string> dots;
    std::string letter;
    // Radius 4 tells the dots from the centre marker, which has radius 3. Ａ is the text of slot B
    // in this lesson, while slot A carries Ｄ. If no such symbol was drawn, `letter` stays empty,
    // as the last row expects.
    for (const Call& c : segments[2 + i]) {
      if (c.op == Op::DrawCircle && c.radius == 4.0F) dots.push_back(PointText(c.points[0]));
      if (c.op == Op::DrawSymbol && c.text == "\uFF21") letter = PointText(c.points[0]);
    }
    ASSERT_EQ(dots.size(), 4u) << i;
    // Dots are drawn in outline order, so index 1 is slot B.
    EXPECT_EQ(dots[1], r.dot) << i;
    EXPECT_EQ(letter, r.letter) << i;
  }
  // The offsets, taken once at the set-up.
  const LessonState setUp = AtGatheringWait(0);
  // An offset is the centre minus the vertex's start point: A at (300,50) gives (320 - 300, 200 -
  // 50) = (20,150).
  EXPECT_EQ(PointOfState(setUp, &LessonState::SAAX, &LessonState::SAAY), "(20,150)");
  EXPECT_EQ(PointOfState(setUp, &LessonState::SABX, &LessonState::SABY), "(240,0)");
  EXPECT_EQ(PointOfState(setUp, &LessonState::SACX, &LessonState::SACY), "(20,-150)");
  EXPECT_EQ(PointOfState(setUp, &LessonState::SADX, &LessonState::SADY), "(-200,0)");
  // A far end lies on the extension of a side: twice the vertex minus the next vertex of the
  // outline. For A and B this is (600 - 80, 100 - 200) = (520,-100).
  EXPECT_EQ(PointOfState(setUp, &LessonState::FX, &LessonState::FY), "(520,-100)");
  EXPECT_EQ(PointOfState(setUp, &LessonState::HX, &LessonState::HY), "(80,500)");
  EXPECT_EQ(PointOfState(setUp, &LessonState::IX, &LessonState::IY), "(740,350)");
  EXPECT_EQ(setUp.KAI, 4.0F);
  EXPECT_EQ(PointOfState(setUp, &LessonState::TYUX, &LessonState::TYUY), "(320,200)");

  // Slot C after CON = 4 and after CON = 7.
  const LessonState four = AtGatheringWait(5);
  EXPECT_EQ(four.CON, 4.0F);
  // CON = 4 is the first step of the second angle. Slot C's offset (20,-150) divided by 4 is
  // (5,-37.5), which is added to its apex copy, its far end and the vertex of B. The half pixels
  // are kept, so the points must not be rounded between steps.
  EXPECT_EQ(PointOfState(four, &LessonState::TX, &LessonState::TY), "(305,312.5)");
  EXPECT_EQ(PointOfState(four, &LessonState::HX, &LessonState::HY), "(85,462.5)");
  EXPECT_EQ(PointOfState(four, &LessonState::BX, &LessonState::BY), "(85,162.5)");
  const LessonState seven = AtGatheringWait(8);
  EXPECT_EQ(seven.CON, 7.0F);
  EXPECT_EQ(PointOfState(seven, &LessonState::TX, &LessonState::TY), "(320,200)");

  // After CON = 15.
  EXPECT_EQ(state.CON, 15.0F);
  for (auto [x, y] : {std::pair{&LessonState::RX, &LessonState::RY}, {&LessonState::SX, &LessonState::SY},
                      {&LessonState::TX, &LessonState::TY}, {&LessonState::UX, &LessonState::UY}}) {
    EXPECT_EQ(PointOfState(state, x, y), "(320,200)");
  }
  // The eight outer ends now coincide in pairs: A with F, B with G, C with H and D with I.
  // Neighbouring angles share a ray, so the four angles close up around the centre without gap or
  // overlap.
  EXPECT_EQ(PointOfState(state, &LessonState::AX, &LessonState::AY), "(540,50)");
  EXPECT_EQ(PointOfState(state, &LessonState::BX, &LessonState::BY), "(100,50)");
  EXPECT_EQ(PointOfState(state, &LessonState::CX, &LessonState::CY), "(100,350)");
  EXPECT_EQ(PointOfState(state, &LessonState::DX, &LessonState::DY), "(540,350)");
  EXPECT_EQ(PointOfState(state, &LessonState::GX, &LessonState::GY), "(100,50)");
  EXPECT_EQ(PointOfState(state, &LessonState::HX, &LessonState::HY), "(100,350)");
  EXPECT_EQ(PointOfState(state, &LessonState::IX, &LessonState::IY), "(540,350)");
  EXPECT_EQ(PointOfState(state, &LessonState::FX, &LessonState::FY), "(540,50)");
  Lines finalDots;
  for (const Call& c : segments[18]) {
    if (c.op == Op::DrawCircle && c.radius == 4.0F) finalDots.push_back(Describe(c));
  }
  // Outline order A, B, C, D: the dots of B, C, D and A lie around the centre.
  EXPECT_EQ(finalDots, (Lines{"DrawCircle (342,200) r4 c6", "DrawCircle (320,185) r4 c5",
                              "DrawCircle (298,200) r4 c4", "DrawCircle (320,215) r4 c3"}));
  // The next key ends the phase: the end prompt follows without clearing.
  EXPECT_EQ(Describe(segments[19].front()), "Locate 0 22");
}

// The set-up draws over the editing screen without a clear or a new question of its own, so the
// question keeps its header colour until the first step. The centre marker comes twice, with the
// figure and again after the message.
TEST_F(GatherTest, SetUpCallsInOrder) {
  Run("21");
  const Lines got = Describe(Segment(2));
  // Editing's last clear and header, then the figure drawn again by the set-up.
  Lines expected = QuadrilateralStartScreen();
  const Lines tail = {"DrawCircle (320,200) r3 c15", "SetColor 5", "Locate 2 22", Print(5, kGathering),
                      "SetColor 7", "DrawCircle (320,200) r3 c15"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(got, expected);
  // Apex copies are the vertices, CON is -1.
  const LessonState s = AtGatheringWait(0);
  EXPECT_EQ(s.CON, -1.0F);
  for (SlotId slot : Quadrilateral().Outline()) {
    EXPECT_EQ(PointText(PointOf(s, slot, PointKind::ApexCopy)), PointText(PointOf(s, slot, PointKind::Vertex)));
  }
}

// The polling comes after the picture and before the marker, and goes on until it returns no key.
// Here nothing was typed, so one empty poll is enough. The rays already use the moved points: A is
// at 360, not 300.
TEST_F(GatherTest, OneStepCallsInOrder) {
  Run("21x");
  const Lines expected = {
      "ClearScreen",
      "SetColor 5",
      "Locate 2 22",
      Print(5, kGathering),
      "SetColor 7",
      "Locate 24 2",
      Print(7, kQuestions[1]),
      // Rays in gathering order B, C, D, A: far end first, apex copy second.
      "DrawLine (360,50)-(140,200) c15",
      "DrawLine (-80,50)-(140,200) c15",
      "DrawLine (80,200)-(300,350) c15",
      "DrawLine (80,500)-(300,350) c15",
      "DrawLine (300,350)-(520,200) c15",
      "DrawLine (740,350)-(520,200) c15",
      "DrawLine (520,200)-(300,50) c15",
      "DrawLine (520,-100)-(300,50) c15",
      // Dots in outline order A, B, C, D.
      "DrawCircle (322,50) r4 c6",
      "DrawCircle (140,185) r4 c5",
      "DrawCircle (278,350) r4 c4",
      "DrawCircle (520,215) r4 c3",
      // Letters at the apex copies.
      "DrawSymbol (268,50) \uFF24 c13",
      "DrawSymbol (108,200) \uFF21 c11",
      "DrawSymbol (268,350) \uFF22 c9",
      "DrawSymbol (488,200) \uFF23 c7",
      "PollKey ''",
      "DrawCircle (320,200) r3 c15",
  };
  EXPECT_EQ(Describe(Segment(3)), expected);
}

// Which slots' letters a picture shows, told apart by their letter colours.
std::set<SlotId> LettersShown(const std::vector<Call>& segment) {
  // Colour identifies the slot because the letter's text depends on the lesson: Ａ belongs to slot
  // B in the quadrilateral. This works only while no two slots share a label colour.
  std::set<SlotId> out;
  for (const Call& c : segment) {
    if (c.op != Op::DrawSymbol) continue;
    for (const VertexSlot& slot : kVertexSlots) {
      if (slot.labelColor == c.color) out.insert(slot.id);
    }
  }
  return out;
}

// The threshold is the first CON at which a slot's letter is missing. The k-th angle gathered
// arrives at CON = 4k - 1, so slot B, first in all four lessons, has 3, and slot A, last in all of
// them, has 4 * sides - 1.
struct ThresholdCase {
  std::size_t row;
  std::map<SlotId, int> threshold;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the case in its
// messages.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << kPolygonLessons[c.row].sides << " sides"; }

class LetterThresholdTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(LetterThresholdTest, LetterIsLeftOutFromTheStepItsAngleArrives) {
  const ThresholdCase& c = GetParam();
  const PolygonLesson& row = kPolygonLessons[c.row];
  auto console = std::make_unique<RecordingConsole>();
  LessonState state{};
  // Four keys per angle run all the steps and no more, so the input ends at the wait after the
  // last step and the final segment is still a picture of the gathering.
  console->Type(std::string(1, row.menuKey.code()) + "1" + std::string(static_cast<std::size_t>(4 * row.sides), 'x'));
  RunProgram(*console, state);
  const auto segments = console->Segments();
  for (int con = 0; con <= row.lastStep; ++con) {
    const auto& segment = segments.at(static_cast<std::size_t>(3 + con));
    // A step clears the screen before it raises CON, so the first call of the segment still
    // carries the previous value: -1 for the step that makes it 0.
    ASSERT_EQ(segment.front().state.CON, static_cast<float>(con - 1));
    std::set<SlotId> expected;
    for (const auto& [slot, limit] : c.threshold) {
      if (con < limit) expected.insert(slot);
    }
    EXPECT_EQ(LettersShown(segment), expected) << "CON " << con;
    // Each letter is the row's label of its slot, at its apex copy.
    for (const Call& call : segment) {
      if (call.op != Op::DrawSymbol) continue;
      for (SlotId slot : row.Outline()) {
        if (SlotOf(slot).labelColor != call.color) continue;
        EXPECT_EQ(call.text, LabelOf(row, slot));
        // Segment and wait have the same index here, so this state is the one the picture was
        // drawn from. The letter stands 32 pixels left of the apex copy, at the same height.
        const Point apex = PointOf(console->Waits().at(static_cast<std::size_t>(3 + con)).state, slot,
                                   PointKind::ApexCopy);
        EXPECT_EQ(PointText(call.points[0]), PointText({apex.x - 32, apex.y}));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LetterThresholdTest,
    ::testing::Values(
        ThresholdCase{0, {{SlotId::A, 11}, {SlotId::B, 3}, {SlotId::D, 7}}},
        ThresholdCase{1, {{SlotId::A, 15}, {SlotId::B, 3}, {SlotId::C, 7}, {SlotId::D, 11}}},
        ThresholdCase{2, {{SlotId::A, 19}, {SlotId::B, 3}, {SlotId::C, 7}, {SlotId::D, 11}, {SlotId::E, 15}}},
        ThresholdCase{3, {{SlotId::A, 23}, {SlotId::B, 3}, {SlotId::C, 7}, {SlotId::D, 11}, {SlotId::E, 15},
                          {SlotId::K, 19}}}));

// One angle of one lesson. `row` indexes the lesson table from 0, whereas `k` counts the angles in
// gathering order from 1. `moved` must alternate x and y, since the test picks the offset
// component by the position in the list.
struct MoveCase {
  std::size_t row;
  int k;
  std::vector<float LessonState::*> moved;  // V(p).x, V(p).y, P(s).x, P(s).y, E(s).x, E(s).y
  float LessonState::*offsetX;
  float LessonState::*offsetY;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << kPolygonLessons[c.row].sides << " sides, k " << c.k;
}

class MoveAngleTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveAngleTest, MovesExactlyItsThreePointsByAQuarterOfTheOffset) {
  const MoveCase& c = GetParam();
  LessonState before{};
  int i = 0;
  // Each number field gets its own value, so a field that is moved by mistake or overwritten with
  // another one shows up by name.
  for (const NamedField& f : kNumberFields) before.*f.field = static_cast<float>(1000 + 10 * i++);
  i = 0;
  for (SlotId slot : {SlotId::A, SlotId::B, SlotId::C, SlotId::D, SlotId::E, SlotId::K}) {
    // The offsets differ from slot to slot and divide by 4 without remainder: slot B has (48,-24),
    // which gives a move of (12,-6). Using another slot's offset would give a different sum, and
    // exact float comparison is possible.
    StorePoint(before, slot, PointKind::Offset, 40 + 8 * i, -20 - 4 * i);
    ++i;
  }
  // KAI is the divisor and must be set after the loop that filled the number fields.
  before.KAI = 4;
  LessonState after = before;
  MoveAngle(after, kPolygonLessons[c.row], c.k);
  const float dx = before.*c.offsetX / 4;
  const float dy = before.*c.offsetY / 4;
  for (const NamedField& f : kNumberFields) {
    float expected = before.*f.field;
    for (std::size_t m = 0; m < c.moved.size(); ++m) {
      // Even positions hold x fields and odd ones y fields.
      if (c.moved[m] == f.field) expected += m % 2 == 0 ? dx : dy;
    }
    EXPECT_EQ(after.*f.field, expected) << f.name;
  }
}

using S = LessonState;
// There is one case for each angle of each lesson, 3 + 4 + 5 + 6 in all. The triangle has no slot
// C, so its second angle already uses D's offset and moves the vertex of B, which in the other
// lessons moves with C. The last angle of a lesson takes A's offset and moves the vertex of the
// last outline slot.
INSTANTIATE_TEST_SUITE_P(
    TableOne, MoveAngleTest,
    ::testing::Values(
        MoveCase{0, 1, {&S::AX, &S::AY, &S::SX, &S::SY, &S::GX, &S::GY}, &S::SABX, &S::SABY},
        MoveCase{1, 1, {&S::AX, &S::AY, &S::SX, &S::SY, &S::GX, &S::GY}, &S::SABX, &S::SABY},
        MoveCase{2, 1, {&S::AX, &S::AY, &S::SX, &S::SY, &S::GX, &S::GY}, &S::SABX, &S::SABY},
        MoveCase{3, 1, {&S::AX, &S::AY, &S::SX, &S::SY, &S::GX, &S::GY}, &S::SABX, &S::SABY},
        MoveCase{0, 2, {&S::BX, &S::BY, &S::UX, &S::UY, &S::IX, &S::IY}, &S::SADX, &S::SADY},
        MoveCase{0, 3, {&S::DX, &S::DY, &S::RX, &S::RY, &S::FX, &S::FY}, &S::SAAX, &S::SAAY},
        MoveCase{1, 2, {&S::BX, &S::BY, &S::TX, &S::TY, &S::HX, &S::HY}, &S::SACX, &S::SACY},
        MoveCase{2, 2, {&S::BX, &S::BY, &S::TX, &S::TY, &S::HX, &S::HY}, &S::SACX, &S::SACY},
        MoveCase{3, 2, {&S::BX, &S::BY, &S::TX, &S::TY, &S::HX, &S::HY}, &S::SACX, &S::SACY},
        MoveCase{1, 3, {&S::CX, &S::CY, &S::UX, &S::UY, &S::IX, &S::IY}, &S::SADX, &S::SADY},
        MoveCase{2, 3, {&S::CX, &S::CY, &S::UX, &S::UY, &S::IX, &S::IY}, &S::SADX, &S::SADY},
        MoveCase{3, 3, {&S::CX, &S::CY, &S::UX, &S::UY, &S::IX, &S::IY}, &S::SADX, &S::SADY},
        MoveCase{1, 4, {&S::DX, &S::DY, &S::RX, &S::RY, &S::FX, &S::FY}, &S::SAAX, &S::SAAY},
        MoveCase{2, 4, {&S::DX, &S::DY, &S::VX, &S::VY, &S::JX, &S::JY}, &S::SAEX, &S::SAEY},
        MoveCase{3, 4, {&S::DX, &S::DY, &S::VX, &S::VY, &S::JX, &S::JY}, &S::SAEX, &S::SAEY},
        MoveCase{2, 5, {&S::EX, &S::EY, &S::RX, &S::RY, &S::FX, &S::FY}, &S::SAAX, &S::SAAY},
        MoveCase{3, 5, {&S::EX, &S::EY, &S::WX, &S::WY, &S::LX, &S::LY}, &S::SAKX, &S::SAKY},
        MoveCase{3, 6, {&S::KX, &S::KY, &S::RX, &S::RY, &S::FX, &S::FY}, &S::SAAX, &S::SAAY}));

// "1" is tested before a step is taken, so the phase can end with CON still at -1 and every number
// as the set-up left it.
TEST_F(GatherTest, OneAtTheFirstWaitChangesNothing) {
  Run("211");
  const auto segments = console->Segments();
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(state.CON, -1.0F);
  const LessonState setUp = AtGatheringWait(0);
  for (const NamedField& f : kNumberFields) EXPECT_EQ(state.*f.field, setUp.*f.field) << f.name;
  EXPECT_EQ(Describe(segments[3].front()), "Locate 0 22");
  // The set-up screen stays under the closing question: figure, marker, question in colour 5.
  const Screen& screen = console->screen();
  // (190,125) is the midpoint of A (300,50) and B (80,200). Further down, (84,185) is the right
  // edge of slot B's dot, which has its centre at (80,185) and radius 4.
  EXPECT_EQ(PixelAt(screen.graphics(), 190, 125), 15);  // on side A-B
  EXPECT_EQ(PixelAt(screen.graphics(), 320, 200), 15);  // centre marker
  EXPECT_EQ(PixelAt(screen.graphics(), 84, 185), 5);    // slot B's dot
  EXPECT_EQ(screen.cell(24, 2).character, U'四');
  EXPECT_EQ(screen.cell(24, 2).color, 5);
}

TEST_F(GatherTest, PentagonQuestionKeepsTheHeaderColourUntilTheFirstStep) {
  Run("311");
  EXPECT_EQ(console->screen().cell(24, 2).color, 6);
  EXPECT_EQ(console->screen().cell(2, 22).character, U' ');  // the end prompt's blank line
  // The second run needs a new console and a new state, or it would go on with the calls and
  // numbers of the first.
  console = std::make_unique<RecordingConsole>();
  state = LessonState{};
  Run("31x1");
  EXPECT_EQ(console->screen().cell(24, 2).color, 7);
  EXPECT_EQ(state.CON, 0.0F);
}

TEST_F(GatherTest, GatheringMessageCoversTheInstructionLine) {
  Run("31");
  const Screen& screen = console->screen();
  std::u32string row;
  for (int column = 0; column < kColumns; ++column) {
    // A full-width character takes two cells. Skipping the right half makes each one count once.
    if (screen.cell(column, 22).part != TextCell::Part::WideRight) row += screen.cell(column, 22).character;
  }
  // The comparison takes in the whole row, so the message has to fill it from column 2 to the last
  // column. Were it shorter, the end of the instruction would remain visible.
  EXPECT_EQ(row, U"  " + std::u32string(kGathering));
  EXPECT_EQ(screen.cell(2, 22).color, 5);
  EXPECT_EQ(screen.cell(24, 2).color, 6);
}

// Five steps leave CON = 4, in the middle of slot C's way. The end prompt must neither finish the
// move nor draw again.
TEST_F(GatherTest, OneAfterSomeStepsLeavesThatStepsPicture) {
  Run("21xxxxx1");
  EXPECT_EQ(state.CON, 4.0F);
  EXPECT_EQ(PointOfState(state, &LessonState::TX, &LessonState::TY), "(305,312.5)");
  const auto segments = console->Segments();
  EXPECT_EQ(Describe(segments[8].front()), "Locate 0 22");
  EXPECT_EQ(console->screen().cell(24, 2).color, 7);
}

class LastKeyTest : public GatherTest, public ::testing::WithParamInterface<const char*> {};

// After 16 steps the quadrilateral has nothing left to move. A seventeenth key must not start
// another step, even if it is an "x", and must not be needed as a "1" either.
TEST_P(LastKeyTest, KeyAfterTheLastStepEndsThePhaseWhateverItIs) {
  Run(std::string("21") + Repeat("x", 16) + GetParam());
  EXPECT_EQ(state.CON, 15.0F);
  const auto segments = console->Segments();
  ASSERT_EQ(segments.size(), 21u);
  EXPECT_EQ(Describe(segments[19].front()), "Locate 0 22");
  // The end prompt follows at once: no clear and no drawing, so the last picture stays.
  for (const Call& c : segments[19]) EXPECT_FALSE(c.IsDrawing() || c.op == Op::ClearScreen);
  const LessonState last = AtGatheringWait(16);
  for (const NamedField& f : kNumberFields) EXPECT_EQ(state.*f.field, last.*f.field) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, LastKeyTest, ::testing::Values("1", "x", "{right}", "9", "5", "2"));

TEST_F(GatherTest, KeysTypedDuringAStepAreThrownAwayOneIncluded) {
  console->Type("21xx");
  console->TypeWhileDrawing("1x", 3, 2);  // during the first step's rays
  RunProgram(*console, state);
  EXPECT_EQ(state.CON, 1.0F);
  // The first step polls "1", "x" and then nothing, so neither key reaches the next wait and the
  // "1" cannot end the phase. The second scripted "x" is untouched and takes the step to CON = 1,
  // which polls once in vain.
  EXPECT_EQ(Describe(console->Only(Op::PollKey)), (Lines{"PollKey 1", "PollKey x", "PollKey ''", "PollKey ''"}));
}

TEST_F(GatherTest, TheSetUpThrowsNothingAway) {
  console->Type("21");
  console->TypeWhileDrawing("x", 2, 3);  // during the set-up's figure
  RunProgram(*console, state);
  // Unlike a step, the set-up does not poll. A key typed while it draws is still there at the
  // first gathering wait and takes the first step.
  EXPECT_EQ(Describe(console->Waits()[2]), "WaitKey x");
  EXPECT_EQ(state.CON, 0.0F);
  for (const Call& c : Segment(2)) EXPECT_NE(c.op, Op::PollKey);
}

TEST_F(GatherTest, AVertexAlreadyOnTheCentreStillTakesFourKeys) {
  // Two steps right and fifteen down take slot A from (300,50) to (320,200), the centre. With the
  // closing "1" the editing uses 18 keys.
  Run("2{right}{right}" + Repeat("{down}", 15) + "1" + Repeat("x", 16));
  const std::size_t editKeys = 18;
  const LessonState setUp = AtGatheringWait(0, editKeys);
  EXPECT_EQ(PointOfState(setUp, &LessonState::SAAX, &LessonState::SAAY), "(0,0)");
  const auto segments = console->Segments();
  const std::size_t firstStep = 2 + editKeys;  // segment of the step with CON = 0
  // Slot A is gathered last, at CON 12 to 15. The number of steps comes from the count and not
  // from the distance, so a zero offset still gives four cleared and redrawn pictures.
  for (int con = 12; con <= 15; ++con) {
    const auto& segment = segments.at(firstStep + static_cast<std::size_t>(con));
    EXPECT_EQ(segment.front().op, Op::ClearScreen) << con;
    const LessonState after = AtGatheringWait(static_cast<std::size_t>(con + 1), editKeys);
    EXPECT_EQ(after.CON, static_cast<float>(con));
    EXPECT_EQ(PointOfState(after, &LessonState::RX, &LessonState::RY), "(320,200)");
    // D's vertex moves along with slot A's angle, so with a zero offset it must stay where it was
    // at CON = 11.
    EXPECT_EQ(PointOfState(after, &LessonState::DX, &LessonState::DY),
              PointOfState(AtGatheringWait(12, editKeys), &LessonState::DX, &LessonState::DY));
    // Ｄ, slot A's letter, is drawn up to CON = 14.
    bool letterD = false;
    for (const Call& c : segment) letterD = letterD || (c.op == Op::DrawSymbol && c.text == "\uFF24");
    // The letter goes by the step count too: the apex has been on the centre since the set-up, yet
    // its letter disappears only at CON = 15.
    EXPECT_EQ(letterD, con < 15) << con;
  }
}

TEST_F(GatherTest, TriangleGathersBThenDThenA) {
  Run("11" + Repeat("x", 13));
  // The apex copies in gathering order B, D, A. The triangle leaves out slot C, and with it T.
  const float LessonState::*const apex[3][2] = {
      {&LessonState::SX, &LessonState::SY}, {&LessonState::UX, &LessonState::UY}, {&LessonState::RX, &LessonState::RY}};
  for (int k = 0; k < 3; ++k) {
    // Waits 4k and 4k + 4 enclose the four steps of one angle. Its apex is away from the centre at
    // the first and on it at the second, while the angles still to come have not moved.
    const LessonState before = AtGatheringWait(static_cast<std::size_t>(4 * k));
    const LessonState after = AtGatheringWait(static_cast<std::size_t>(4 * k + 4));
    EXPECT_NE(PointText({before.*apex[k][0], before.*apex[k][1]}), "(320,200)") << k;
    EXPECT_EQ(PointText({after.*apex[k][0], after.*apex[k][1]}), "(320,200)") << k;
    for (int j = k + 1; j < 3; ++j) {
      EXPECT_EQ(after.*apex[j][0], before.*apex[j][0]) << "slot " << j << " waits its turn";
    }
  }
  // Dots in colours 6, 5, 3 and letters in 13, 11, 7 in the first step's picture.
  std::vector<int> dots;
  std::vector<int> letters;
  for (const Call& c : Segment(3)) {
    if (c.op == Op::DrawCircle && c.radius == 4.0F) dots.push_back(c.color);
    if (c.op == Op::DrawSymbol) letters.push_back(c.color);
  }
  EXPECT_EQ(dots, (std::vector<int>{6, 5, 3}));
  EXPECT_EQ(letters, (std::vector<int>{13, 11, 7}));
  // Rays: B's from A, D's from B, A's from D.
  const auto lines = Describe(console->Segments()[3]);
  // The first ray of the first step: slot B's, from A (moved by (60, -25)) to B's apex copy.
  EXPECT_EQ(lines[7], "DrawLine (360,25)-(140,275) c15");
  EXPECT_EQ(state.CON, 11.0F);
  EXPECT_EQ(LettersShown(console->Segments()[14]), std::set<SlotId>{});
}

TEST_F(GatherTest, FinalPictureHasRaysAndDotsButNoLetters) {
  Run(std::string("21") + Repeat("x", 17));
  const Frame& g = console->screen().graphics();
  int letterPixels = 0;
  int rays = 0;
  for (std::uint8_t p : g) {
    // These are the label colours of the four slots. The question is printed in 7 as well, but
    // text lives in the character cells and not in this frame, so a count of zero is possible.
    letterPixels += (p == 13 || p == 11 || p == 9 || p == 7) ? 1 : 0;
    rays += p == 15 ? 1 : 0;
  }
  EXPECT_EQ(letterPixels, 0);
  // The eight rays fall on four lines that each span 220 columns, about 880 pixels together, so
  // 500 leaves room for the way lines are drawn.
  EXPECT_GT(rays, 500);
  EXPECT_EQ(PixelAt(g, 320, 200), 15);  // the centre marker on top
  EXPECT_EQ(PixelAt(g, 342, 196), 6);   // slot A's dot around (342, 200)
  EXPECT_EQ(PixelAt(g, 298, 204), 4);   // slot C's dot around (298, 200)
}

class CompleteLessonTest : public ::testing::TestWithParam<std::size_t> {};

// A whole lesson with edits, "9" at the end prompt, then the same lesson again.
TEST_P(CompleteLessonTest, EveryApexArrivesExactlyAndTheLessonStartsAgainFromItsStartPoints) {
  const PolygonLesson& row = kPolygonLessons[GetParam()];
  auto console = std::make_unique<RecordingConsole>();
  LessonState state{};
  const std::string key(1, row.menuKey.code());
  // Lessons without a digit slot are edited with the cursor keys alone. The edits move vertices
  // off their start points, without which the check of the second lesson would prove nothing.
  const std::string edits = row.digitSlot ? "{right}{right}{up}6888{left}" : "{left}{down}{down}{down}";
  const std::size_t editKeys = KeysOf(edits).size() + 1;
  const std::size_t steps = static_cast<std::size_t>(4 * row.sides);
  console->Type(key + edits + "1" + std::string(steps + 1, 'x') + "9" + key);
  EXPECT_EQ(RunProgram(*console, state), RunEnd::InputUsedUp);
  const auto waits = console->Waits();
  // In order: the menu, the editing, the set-up's wait and one per step, the end prompt, the menu
  // again, and the editing of the second lesson, where the keys run out.
  ASSERT_EQ(waits.size(), 1 + editKeys + steps + 1 + 1 + 1 + 1);
  const auto gatheringWait = [&](std::size_t i) { return waits.at(1 + editKeys + i).state; };
  for (std::size_t k = 1; k <= static_cast<std::size_t>(row.sides); ++k) {
    const SlotId slot = row.gatherOrder[k - 1];
    // The k-th angle has arrived at wait 4k, where CON is 4k - 1. The next one in order must still
    // be where the set-up put it.
    const LessonState s = gatheringWait(4 * k);
    EXPECT_EQ(s.CON, static_cast<float>(4 * k - 1));
    EXPECT_EQ(PointText(PointOf(s, slot, PointKind::ApexCopy)), "(320,200)") << "k " << k;
    if (k < static_cast<std::size_t>(row.sides)) {
      const SlotId nextToGo = row.gatherOrder[k];
      EXPECT_EQ(PointText(PointOf(s, nextToGo, PointKind::ApexCopy)),
                PointText(PointOf(gatheringWait(0), nextToGo, PointKind::ApexCopy)));
    }
  }
  EXPECT_EQ(gatheringWait(steps).CON, static_cast<float>(row.lastStep));
  // The second lesson's first figure: the row's start points again.
  const auto polylines = console->Only(Op::DrawPolyline);
  // The script ends at the first editing wait of the second lesson, so the last polyline is its
  // starting figure.
  const Call& again = polylines.back();
  // The outline is closed by repeating its first point, hence one point more than there are sides.
  ASSERT_EQ(again.points.size(), static_cast<std::size_t>(row.sides + 1));
  for (std::size_t i = 0; i < static_cast<std::size_t>(row.sides); ++i) {
    EXPECT_EQ(PointText(again.points[i]), PointText({row.start[i].x, row.start[i].y})) << i;
    EXPECT_EQ(PointText(PointOf(state, row.outline[i], PointKind::Vertex)),
              PointText({row.start[i].x, row.start[i].y}));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CompleteLessonTest, ::testing::Values(0u, 1u, 2u, 3u));

// The message and question must be printed again at each step because the step begins by clearing
// the screen. Two rays per angle are drawn even after the angle has arrived, so the count of lines
// stays at 2 * sides to the end.
TEST_F(GatherTest, EveryStepPrintsTheMessageInColour5AndTheQuestionIn7) {
  for (const PolygonLesson& row : kPolygonLessons) {
    console = std::make_unique<RecordingConsole>();
    state = LessonState{};
    Run(std::string(1, row.menuKey.code()) + "1" + Repeat("x", 4 * row.sides));
    const auto segments = console->Segments();
    for (int con = 0; con <= row.lastStep; ++con) {
      const Lines got = Describe(segments.at(static_cast<std::size_t>(3 + con)));
      const Lines head = {"ClearScreen", "SetColor 5", "Locate 2 22", Print(5, kGathering), "SetColor 7",
                          "Locate 24 2"};
      ASSERT_GE(got.size(), 7u);
      EXPECT_EQ(Lines(got.begin(), got.begin() + 6), head) << row.sides << " " << con;
      EXPECT_EQ(got[6], "PrintText[7] " + std::string(row.question));
      std::size_t lines = 0;
      for (const std::string& l : got) lines += l.rfind("DrawLine", 0) == 0 ? 1 : 0;
      EXPECT_EQ(lines, static_cast<std::size_t>(2 * row.sides));
    }
  }
}

}  // namespace
}  // namespace gaikaku
