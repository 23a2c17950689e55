// The second interactive phase: the exterior angles travel, one step per key, to the centre.
#pragma once

#include <string_view>

#include "console/console.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku {

// Printed over row 22 from column 2 while the angles are gathered: 78 columns in all.
inline constexpr std::string_view kGatheringMessage =
    "何かキーを押すと、順に外角を平行移動で集めていきます。（終了＝１）            ";

// The whole phase: set-up, then one step per key until "1" or the key after the last step.
void GatherAngles(Console& console, LessonState& state, const PolygonLesson& row);

// One step of the angle at the k-th slot (1-based) of the row's gathering order.
void MoveAngle(LessonState& state, const PolygonLesson& row, int k);

// Draws every angle where it lies now, with the letters the step counter still allows.
void DrawGathering(Console& console, LessonState& state, const PolygonLesson& row);

}  // namespace gaikaku
