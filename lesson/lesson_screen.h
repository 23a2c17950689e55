// What every lesson screen shares with the lesson routines: its header and the discarding of keys.
#pragma once

#include "console/console.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku {

// Prints the row's question (column 24, row 2) and instruction (column 10, row 22).
void PrintLessonHeader(Console& console, const PolygonLesson& row);

// Throws away every pending key; leaves A empty.
void FlushKeys(Console& console, LessonState& state);

}  // namespace gaikaku
