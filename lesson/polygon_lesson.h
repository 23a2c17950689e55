// The four lessons as constant rows, and the routines that read a row: set-up and neighbours.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "console/key.h"
#include "lesson/lesson_state.h"
#include "lesson/vertex_slot.h"

namespace gaikaku {

struct StartPoint {
  float x;
  float y;
};

// One polygon's lesson. The arrays run in outline order; only their first `sides` entries count.
struct PolygonLesson {
  int sides;
  Key menuKey;
  std::array<SlotId, 6> outline;
  std::array<StartPoint, 6> start;
  std::array<std::string_view, 6> labels;
  std::optional<SlotId> digitSlot;  // the slot moved by "6", "4", "8", "2"
  std::string_view question;
  std::string_view instruction;
  std::optional<int> questionColor;  // none: printed in the current text colour
  std::optional<int> instructionColor;
  int blankWidth;  // spaces of the blank line under the end prompt
  std::array<SlotId, 6> gatherOrder;
  int lastStep;  // the step counter after the last gathering step

  constexpr std::span<const SlotId> Outline() const {
    return std::span<const SlotId>(outline).first(static_cast<std::size_t>(sides));
  }
  constexpr std::span<const SlotId> GatherOrder() const {
    return std::span<const SlotId>(gatherOrder).first(static_cast<std::size_t>(sides));
  }
};

// Triangle, quadrilateral, pentagon, hexagon.
extern const std::array<PolygonLesson, 4> kPolygonLessons;

// The row whose menu key is `key`, or null.
const PolygonLesson* FindLesson(Key key);

// Writes the row's start points into its vertex fields, then II, IRO and RITU; nothing else.
void LoadLesson(LessonState& state, const PolygonLesson& row);

// Cyclic neighbours of a slot in the row's outline.
SlotId NextSlot(const PolygonLesson& row, SlotId slot);
SlotId PrevSlot(const PolygonLesson& row, SlotId slot);

// The letter drawn beside a slot of the row.
std::string_view LabelOf(const PolygonLesson& row, SlotId slot);

// The slot's place (1-based) in the row's gathering order.
int GatherPlace(const PolygonLesson& row, SlotId slot);

}  // namespace gaikaku
