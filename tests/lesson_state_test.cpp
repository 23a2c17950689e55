// The lesson state, the slot table and the four rows: their values and what a lesson leaves alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"
#include "lesson/vertex_slot.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using namespace gaikaku::testing;
using S = LessonState;

// A number of the lesson state by name and pointer to member, so one loop can fill or compare them
// all and still name the field that failed.
struct Field {
  const char* name;
  float S::*member;
};

// Every number of the lesson state, in the order the lessons name them.
const Field kFields[] = {
    {"AX", &S::AX},     {"AY", &S::AY},     {"BX", &S::BX},     {"BY", &S::BY},     {"CX", &S::CX},
    {"CY", &S::CY},     {"DX", &S::DX},     {"DY", &S::DY},     {"EX", &S::EX},     {"EY", &S::EY},
    {"KX", &S::KX},     {"KY", &S::KY},     {"FX", &S::FX},     {"FY", &S::FY},     {"GX", &S::GX},
    {"GY", &S::GY},     {"HX", &S::HX},     {"HY", &S::HY},     {"IX", &S::IX},     {"IY", &S::IY},
    {"JX", &S::JX},     {"JY", &S::JY},     {"LX", &S::LX},     {"LY", &S::LY},     {"RX", &S::RX},
    {"RY", &S::RY},     {"SX", &S::SX},     {"SY", &S::SY},     {"TX", &S::TX},     {"TY", &S::TY},
    {"UX", &S::UX},     {"UY", &S::UY},     {"VX", &S::VX},     {"VY", &S::VY},     {"WX", &S::WX},
    {"WY", &S::WY},     {"SAAX", &S::SAAX}, {"SAAY", &S::SAAY}, {"SABX", &S::SABX}, {"SABY", &S::SABY},
    {"SACX", &S::SACX}, {"SACY", &S::SACY}, {"SADX", &S::SADX}, {"SADY", &S::SADY}, {"SAEX", &S::SAEX},
    {"SAEY", &S::SAEY}, {"SAKX", &S::SAKX}, {"SAKY", &S::SAKY}, {"TYUX", &S::TYUX}, {"TYUY", &S::TYUY},
    {"II", &S::II},     {"IRO", &S::IRO},   {"RITU", &S::RITU}, {"KAI", &S::KAI},   {"CON", &S::CON},
    {"IRO5", &S::IRO5}, {"XX1", &S::XX1},   {"XX2", &S::XX2},   {"XX3", &S::XX3},   {"YY1", &S::YY1},
    {"YY2", &S::YY2},   {"YY3", &S::YY3},   {"TENX", &S::TENX}, {"TENY", &S::TENY},
};

// Exactly representable in a float, so it can be compared with ==, and far from the start points
// (50 to 580) and the other values LoadLesson writes. A field still holding it was not written.
constexpr float kSentinel = -7777.5F;

// Marks every number and the key, so that a later write to a field shows. A number missing from
// kFields would stay 0 and go unchecked, so a new field of the state has to be added there too.
LessonState SentinelState() {
  LessonState s{};
  for (const Field& f : kFields) s.*f.member = kSentinel;
  s.A = Key{'q'};
  return s;
}

// Both ways of creating a state are checked, make_unique and empty braces, as each
// value-initializes it.
TEST(LessonState, StartsZeroFilledWithAnEmptyKey) {
  auto state = std::make_unique<LessonState>();  // as the program creates it
  for (const Field& f : kFields) EXPECT_EQ((*state).*f.member, 0.0F) << f.name;
  EXPECT_TRUE(state->A.empty());
  const LessonState local{};
  for (const Field& f : kFields) EXPECT_EQ(local.*f.member, 0.0F) << f.name;
}

// Holds the program's own kNumberFields against the list above, entry by entry. The sizes are
// asserted first because the loop indexes both arrays and would read past the end of a shorter
// one.
TEST(LessonState, FieldTableNamesEveryNumberInOrder) {
  ASSERT_EQ(std::size(kNumberFields), std::size(kFields));
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    EXPECT_STREQ(kNumberFields[i].name, kFields[i].name) << i;
    EXPECT_TRUE(kNumberFields[i].field == kFields[i].member) << kFields[i].name;
  }
  // Every number is single precision: 64 floats and the key.
  EXPECT_GE(sizeof(LessonState), 64 * sizeof(float));
}

TEST(VertexSlots, EachSlotNamesItsFieldsAndColours) {
  // The pointers come in x and y pairs: v for the vertex, e for the extension, p for the apex
  // copy, o for the offset.
  struct Expected {
    SlotId id;
    float S::*vx, S::*vy, S::*ex, S::*ey, S::*px, S::*py, S::*ox, S::*oy;
    int dot, label;
  };
  const Expected table[] = {
      {SlotId::A, &S::AX, &S::AY, &S::FX, &S::FY, &S::RX, &S::RY, &S::SAAX, &S::SAAY, 6, 13},
      {SlotId::B, &S::BX, &S::BY, &S::GX, &S::GY, &S::SX, &S::SY, &S::SABX, &S::SABY, 5, 11},
      {SlotId::C, &S::CX, &S::CY, &S::HX, &S::HY, &S::TX, &S::TY, &S::SACX, &S::SACY, 4, 9},
      {SlotId::D, &S::DX, &S::DY, &S::IX, &S::IY, &S::UX, &S::UY, &S::SADX, &S::SADY, 3, 7},
      {SlotId::E, &S::EX, &S::EY, &S::JX, &S::JY, &S::VX, &S::VY, &S::SAEX, &S::SAEY, 2, 5},
      {SlotId::K, &S::KX, &S::KY, &S::LX, &S::LY, &S::WX, &S::WY, &S::SAKX, &S::SAKY, 1, 3},
  };
  // Fields() is asked for each of the four kinds, so a slot whose kinds were swapped fails here
  // even though all its fields belong to it.
  for (const Expected& e : table) {
    const VertexSlot& slot = SlotOf(e.id);
    EXPECT_EQ(slot.id, e.id);
    EXPECT_TRUE(slot.Fields(PointKind::Vertex).x == e.vx && slot.Fields(PointKind::Vertex).y == e.vy);
    EXPECT_TRUE(slot.Fields(PointKind::Extension).x == e.ex && slot.Fields(PointKind::Extension).y == e.ey);
    EXPECT_TRUE(slot.Fields(PointKind::ApexCopy).x == e.px && slot.Fields(PointKind::ApexCopy).y == e.py);
    EXPECT_TRUE(slot.Fields(PointKind::Offset).x == e.ox && slot.Fields(PointKind::Offset).y == e.oy);
    EXPECT_EQ(slot.dotColor, e.dot);
    EXPECT_EQ(slot.labelColor, e.label);
  }
}

TEST(PolygonLessons, RowsHoldTheirConstants) {
  using enum SlotId;
  // `start` runs parallel to `outline`: the first point belongs to the first slot named there. An
  // empty optional means that the row has no such slot or colour, as with the triangle's
  // digitSlot.
  struct Expected {
    int sides;
    char menuKey;
    std::vector<SlotId> outline;
    std::vector<std::pair<float, float>> start;
    std::optional<SlotId> digitSlot;
    std::optional<int> questionColor, instructionColor;
    int blankWidth;
    std::vector<SlotId> gatherOrder;
    int lastStep;
  };
  const Expected rows[] = {
      {3, '1', {A, B, D}, {{300, 50}, {80, 300}, {520, 300}}, std::nullopt, 5, 7, 69, {B, D, A}, 11},
      {4, '2', {A, B, C, D}, {{300, 50}, {80, 200}, {300, 350}, {520, 200}}, C, 5, 7, 73, {B, C, D, A}, 15},
      {5, '3', {A, B, C, D, E}, {{150, 50}, {80, 200}, {350, 350}, {580, 250}, {470, 100}}, D, std::nullopt,
       std::nullopt, 71, {B, C, D, E, A}, 19},
      {6, '4', {A, B, C, D, E, K}, {{200, 50}, {80, 200}, {200, 350}, {400, 330}, {500, 220}, {450, 100}}, D,
       std::nullopt, std::nullopt, 70, {B, C, D, E, K, A}, 23},
  };
  // Asserted, not just expected, since the loop indexes four rows.
  ASSERT_EQ(kPolygonLessons.size(), 4u);
  for (std::size_t r = 0; r < 4; ++r) {
    const PolygonLesson& row = kPolygonLessons[r];
    const Expected& e = rows[r];
    EXPECT_EQ(row.sides, e.sides);
    EXPECT_EQ(row.menuKey, Key{e.menuKey});
    EXPECT_EQ(std::vector<SlotId>(row.Outline().begin(), row.Outline().end()), e.outline);
    for (std::size_t i = 0; i < e.start.size(); ++i) {
      EXPECT_EQ(row.start[i].x, e.start[i].first) << r << " " << i;
      EXPECT_EQ(row.start[i].y, e.start[i].second) << r << " " << i;
    }
    EXPECT_EQ(row.digitSlot, e.digitSlot) << r;
    EXPECT_EQ(row.questionColor, e.questionColor) << r;
    EXPECT_EQ(row.instructionColor, e.instructionColor) << r;
    EXPECT_EQ(row.blankWidth, e.blankWidth) << r;
    EXPECT_EQ(std::vector<SlotId>(row.GatherOrder().begin(), row.GatherOrder().end()), e.gatherOrder);
    EXPECT_EQ(row.lastStep, e.lastStep);
    // Ties the last step to the number of sides: 4 * 3 - 1 = 11 for the triangle, 4 * 6 - 1 = 23
    // for six sides.
    EXPECT_EQ(row.lastStep, 4 * row.sides - 1);
    // Compares addresses: the lookup must return the row in kPolygonLessons itself, not an equal
    // copy.
    EXPECT_EQ(FindLesson(Key{e.menuKey}), &row);
  }
  // '0' and '5' lie just outside the menu keys '1' to '4'. A key without a lesson gives a null
  // pointer, which callers have to expect.
  for (char key : {'0', '5', '9', 'a', '\x1c'}) EXPECT_EQ(FindLesson(Key{key}), nullptr);
}

TEST(PolygonLessons, NeighboursFollowTheOutlineCyclically) {
  for (const PolygonLesson& row : kPolygonLessons) {
    const auto outline = row.Outline();
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
      // With the outline A, B, C, D the slot after D is at (3 + 1) % 4 = 0, which is A, and the
      // slot before A is at (0 + 4 - 1) % 4 = 3, which is D. Adding n first keeps the unsigned
      // index from wrapping below zero.
      EXPECT_EQ(NextSlot(row, outline[i]), outline[(i + 1) % n]) << row.sides << " " << i;
      EXPECT_EQ(PrevSlot(row, outline[i]), outline[(i + n - 1) % n]) << row.sides << " " << i;
    }
  }
}

TEST(LoadLesson, WritesTheStartPointsIIIROAndRITUAndNothingElse) {
  for (const PolygonLesson& row : kPolygonLessons) {
    LessonState state = SentinelState();
    LoadLesson(state, row);
    // Collects the fields LoadLesson may write; the loop further down requires every other number
    // to hold the sentinel still.
    std::vector<float S::*> written = {&S::II, &S::IRO, &S::RITU};
    for (std::size_t i = 0; i < static_cast<std::size_t>(row.sides); ++i) {
      const PointFields f = SlotOf(row.outline[i]).vertex;
      EXPECT_EQ(state.*f.x, row.start[i].x);
      EXPECT_EQ(state.*f.y, row.start[i].y);
      written.push_back(f.x);
      written.push_back(f.y);
    }
    EXPECT_EQ(state.II, 10.0F);
    EXPECT_EQ(state.IRO, 15.0F);
    EXPECT_EQ(state.RITU, 0.2F);
    for (const Field& f : kFields) {
      bool isWritten = false;
      for (float S::*w : written) isWritten = isWritten || w == f.member;
      if (!isWritten) {
        EXPECT_EQ(state.*f.member, kSentinel) << row.sides << " " << f.name;
      }
    }
    // The key is no number and so not in kFields; it needs its own check.
    EXPECT_EQ(state.A, Key{'q'});
  }
}

// The parameter is an index into kPolygonLessons.
class WholeLessonTest : public ::testing::TestWithParam<std::size_t> {};

// A complete lesson, with edits and every gathering step, writes no field of a slot outside
// its row.
TEST_P(WholeLessonTest, FieldsOfOtherSlotsAreUntouched) {
  const PolygonLesson& row = kPolygonLessons[GetParam()];
  auto console = std::make_unique<RecordingConsole>();
  LessonState state = SentinelState();
  // Picks the lesson, edits the shape, ends editing with "1" and then presses x 4 * sides + 1
  // times: 13 for the triangle, two more than its last step of 11.
  console->Type(std::string(1, row.menuKey.code()) + "{right}{up}642881" +
                std::string(static_cast<std::size_t>(4 * row.sides + 1), 'x'));
  RunProgram(*console, state);
  // Without this a run that stopped early would pass, having had no chance to touch the other
  // slots.
  EXPECT_EQ(state.CON, static_cast<float>(row.lastStep));
  for (const VertexSlot& slot : kVertexSlots) {
    bool inRow = false;
    for (SlotId s : row.Outline()) inRow = inRow || s == slot.id;
    if (inRow) continue;
    for (PointKind kind : {PointKind::Vertex, PointKind::Extension, PointKind::ApexCopy, PointKind::Offset}) {
      const Point p = PointOf(state, slot.id, kind);
      EXPECT_EQ(p.x, kSentinel) << "slot " << static_cast<int>(slot.id) << " kind " << static_cast<int>(kind);
      EXPECT_EQ(p.y, kSentinel) << "slot " << static_cast<int>(slot.id) << " kind " << static_cast<int>(kind);
    }
  }
}

// One run per row of kPolygonLessons; a row added there needs its index here.
INSTANTIATE_TEST_SUITE_P(Rows, WholeLessonTest, ::testing::Values(0u, 1u, 2u, 3u));

// Both runs share one state, and only the console is replaced between them. The pentagon uses slot
// E and the quadrilateral does not, so E's eight numbers must come through the second run
// unchanged.
TEST(LessonState, AQuadrilateralAfterAPentagonLeavesThePentagonsEFields) {
  auto console = std::make_unique<RecordingConsole>();
  LessonState state{};
  console->Type("3{right}661" + std::string(21, 'x') + "9");
  RunProgram(*console, state);
  const LessonState afterPentagon = state;
  // The state started at zero, so a nonzero offset proves that the pentagon wrote E's fields and
  // that the comparison at the end is not zero against zero.
  EXPECT_NE(afterPentagon.SAEX, 0.0F);
  console = std::make_unique<RecordingConsole>();
  console->Type("2{left}441" + std::string(17, 'x'));
  RunProgram(*console, state);
  EXPECT_EQ(state.CON, 15.0F);
  for (float S::*f : {&S::EX, &S::EY, &S::JX, &S::JY, &S::VX, &S::VY, &S::SAEX, &S::SAEY}) {
    EXPECT_EQ(state.*f, afterPentagon.*f);
  }
}

}  // namespace
}  // namespace gaikaku
