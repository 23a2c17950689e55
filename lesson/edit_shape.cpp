// Shape editing: cursor keys move slot A, the digit keys 6 4 8 2 move the row's digit slot.
#include "lesson/edit_shape.h"

#include <array>

#include "lesson/figure.h"
#include "lesson/lesson_screen.h"

namespace gaikaku {

namespace {

enum class Mover { SlotA, DigitSlot };

// One key binding: which slot's coordinate moves, and by how many steps in x and y.
struct MoveBinding {
  Key key;
  Mover mover;
  int dx;
  int dy;
};

// Tested in this order; the first equal key decides.
constexpr std::array<MoveBinding, 8> kMoveBindings = {{
    {kKeyRight, Mover::SlotA, 1, 0},
    {kKeyLeft, Mover::SlotA, -1, 0},
    {kKeyUp, Mover::SlotA, 0, -1},
    {kKeyDown, Mover::SlotA, 0, 1},
    {Key{'6'}, Mover::DigitSlot, 1, 0},
    {Key{'4'}, Mover::DigitSlot, -1, 0},
    {Key{'8'}, Mover::DigitSlot, 0, -1},
    {Key{'2'}, Mover::DigitSlot, 0, 1},
}};

// Applies the move bound to the key, if any; tells whether a coordinate changed.
bool ApplyMove(LessonState& state, const PolygonLesson& row, Key key) {
  for (const MoveBinding& binding : kMoveBindings) {
    if (binding.key != key) continue;
    if (binding.mover == Mover::DigitSlot && !row.digitSlot) return false;
    const SlotId slot = binding.mover == Mover::SlotA ? SlotId::A : *row.digitSlot;
    const PointFields f = SlotOf(slot).vertex;
    float& coordinate = binding.dx != 0 ? state.*f.x : state.*f.y;
    const int steps = binding.dx != 0 ? binding.dx : binding.dy;
    coordinate = Store(static_cast<double>(coordinate) + steps * static_cast<double>(state.II));
    return true;
  }
  return false;
}

// The key of `mover` that moves its vertex by (dx, dy) steps.
Key KeyFor(Mover mover, int dx, int dy) {
  for (const MoveBinding& binding : kMoveBindings) {
    if (binding.mover == mover && binding.dx == dx && binding.dy == dy) return binding.key;
  }
  return Key{};
}

}  // namespace

MovableVertices MovableVerticesOf(const LessonState& state, const PolygonLesson& row) {
  MovableVertices movable;
  const auto add = [&](Mover mover, SlotId slot) {
    const Point at = PointOf(state, slot, PointKind::Vertex);
    movable.items[movable.count++] = {
        .at = at,
        .letter = LetterCorner(at),
        .step = state.II,
        .right = KeyFor(mover, 1, 0),
        .left = KeyFor(mover, -1, 0),
        .up = KeyFor(mover, 0, -1),
        .down = KeyFor(mover, 0, 1),
    };
  };
  add(Mover::SlotA, SlotId::A);
  if (row.digitSlot) add(Mover::DigitSlot, *row.digitSlot);
  return movable;
}

void EditShape(Console& console, LessonState& state, const PolygonLesson& row) {
  for (;;) {
    state.A = console.WaitKey();
    console.ClearScreen();
    PrintLessonHeader(console, row);
    if (ApplyMove(state, row, state.A)) {
      DrawFigure(console, state, row);
      FlushKeys(console, state);
    } else if (state.A == Key{'1'}) {
      return;
    }
  }
}

}  // namespace gaikaku
