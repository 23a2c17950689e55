// The first interactive phase: the learner reshapes the polygon until the key "1".
#pragma once

#include "console/console.h"
#include "console/program_view.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku {

void EditShape(Console& console, LessonState& state, const PolygonLesson& row);

// The vertices that the move keys of the row shift while the shape is edited, where they stand
// now, and the keys bound to each: the cursor keys' vertex first, then the digit keys' one.
MovableVertices MovableVerticesOf(const LessonState& state, const PolygonLesson& row);

}  // namespace gaikaku
