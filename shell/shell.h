// The lesson shell: the menu, the frame of one lesson and the end prompt.
#pragma once

#include "console/console.h"
#include "lesson/lesson_screen.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"
#include "shell/phase.h"

namespace gaikaku {

// Shows the menu and runs the chosen lesson, over and over. Ends only through EndProgram.
// `phase` tells, at every wait, which routine is the one waiting.
[[noreturn]] void RunMenu(Console& console, LessonState& state, LessonPhase& phase);

// One lesson from its first screen to the end prompt; returns when the learner asks for the menu.
void RunLesson(Console& console, LessonState& state, const PolygonLesson& row, LessonPhase& phase);

// The end prompt: returns on "9", ends the program on "1".
void AskEndOrMenu(Console& console, LessonState& state, const PolygonLesson& row);

}  // namespace gaikaku
