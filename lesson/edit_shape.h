// The first interactive phase: the learner reshapes the polygon until the key "1".
#pragma once

#include "console/console.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku {

void EditShape(Console& console, LessonState& state, const PolygonLesson& row);

}  // namespace gaikaku
