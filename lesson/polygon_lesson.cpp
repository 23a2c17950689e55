// The four lesson rows and the routines that read them.
#include "lesson/polygon_lesson.h"

namespace gaikaku {

namespace {

constexpr std::string_view kInstructionWithDigits =
    "矢印キ－、2･4･6･8キ－を押すと形が変化します。（変形終了＝１）";

}  // namespace

const std::array<PolygonLesson, 4> kPolygonLessons = {{
    {
        .sides = 3,
        .menuKey = Key{'1'},
        .outline = {SlotId::A, SlotId::B, SlotId::D},
        .start = {{{300, 50}, {80, 300}, {520, 300}}},
        .labels = {"Ａ", "Ｂ", "Ｃ"},
        .digitSlot = std::nullopt,
        .question = "三角形の外角の和は何度になるのでしょう。",
        .instruction = "矢印キ－を押すと形が変化します。（変形終了=１）",
        .questionColor = 5,
        .instructionColor = 7,
        .blankWidth = 69,
        .gatherOrder = {SlotId::B, SlotId::D, SlotId::A},
        .lastStep = 11,
    },
    {
        .sides = 4,
        .menuKey = Key{'2'},
        .outline = {SlotId::A, SlotId::B, SlotId::C, SlotId::D},
        .start = {{{300, 50}, {80, 200}, {300, 350}, {520, 200}}},
        .labels = {"Ｄ", "Ａ", "Ｂ", "Ｃ"},
        .digitSlot = SlotId::C,
        .question = "四角形の外角の和は何度になるのでしょう。",
        .instruction = kInstructionWithDigits,
        .questionColor = 5,
        .instructionColor = 7,
        .blankWidth = 73,
        .gatherOrder = {SlotId::B, SlotId::C, SlotId::D, SlotId::A},
        .lastStep = 15,
    },
    {
        .sides = 5,
        .menuKey = Key{'3'},
        .outline = {SlotId::A, SlotId::B, SlotId::C, SlotId::D, SlotId::E},
        .start = {{{150, 50}, {80, 200}, {350, 350}, {580, 250}, {470, 100}}},
        .labels = {"Ｅ", "Ａ", "Ｂ", "Ｃ", "Ｄ"},
        .digitSlot = SlotId::D,
        .question = "五角形の外角の和は何度になるのでしょう。",
        .instruction = kInstructionWithDigits,
        .questionColor = std::nullopt,
        .instructionColor = std::nullopt,
        .blankWidth = 71,
        .gatherOrder = {SlotId::B, SlotId::C, SlotId::D, SlotId::E, SlotId::A},
        .lastStep = 19,
    },
    {
        .sides = 6,
        .menuKey = Key{'4'},
        .outline = {SlotId::A, SlotId::B, SlotId::C, SlotId::D, SlotId::E, SlotId::K},
        .start = {{{200, 50}, {80, 200}, {200, 350}, {400, 330}, {500, 220}, {450, 100}}},
        .labels = {"Ｆ", "Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ"},
        .digitSlot = SlotId::D,
        .question = "六角形の外角の和は何度になるのでしょう。",
        .instruction = kInstructionWithDigits,
        .questionColor = std::nullopt,
        .instructionColor = std::nullopt,
        .blankWidth = 70,
        .gatherOrder = {SlotId::B, SlotId::C, SlotId::D, SlotId::E, SlotId::K, SlotId::A},
        .lastStep = 23,
    },
}};

const PolygonLesson* FindLesson(Key key) {
  for (const PolygonLesson& row : kPolygonLessons) {
    if (row.menuKey == key) return &row;
  }
  return nullptr;
}

void LoadLesson(LessonState& state, const PolygonLesson& row) {
  for (std::size_t i = 0; i < row.Outline().size(); ++i) {
    StorePoint(state, row.outline[i], PointKind::Vertex, row.start[i].x, row.start[i].y);
  }
  state.II = 10;
  state.IRO = 15;
  state.RITU = Store(0.2);
}

namespace {

std::size_t PlaceInOutline(const PolygonLesson& row, SlotId slot) {
  for (std::size_t i = 0; i < row.Outline().size(); ++i) {
    if (row.outline[i] == slot) return i;
  }
  return 0;  // a slot outside the row is never asked for
}

}  // namespace

SlotId NextSlot(const PolygonLesson& row, SlotId slot) {
  const std::size_t n = row.Outline().size();
  return row.outline[(PlaceInOutline(row, slot) + 1) % n];
}

SlotId PrevSlot(const PolygonLesson& row, SlotId slot) {
  const std::size_t n = row.Outline().size();
  return row.outline[(PlaceInOutline(row, slot) + n - 1) % n];
}

std::string_view LabelOf(const PolygonLesson& row, SlotId slot) {
  return row.labels[PlaceInOutline(row, slot)];
}

int GatherPlace(const PolygonLesson& row, SlotId slot) {
  const std::span<const SlotId> order = row.GatherOrder();
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (order[k] == slot) return static_cast<int>(k) + 1;
  }
  return 0;
}

}  // namespace gaikaku
