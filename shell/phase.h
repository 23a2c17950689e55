// Which routine of the shell is waiting for keys: what a window may offer (dragging) follows it.
#pragma once

#include "lesson/polygon_lesson.h"

namespace gaikaku {

enum class Phase {
  Menu,          // the menu, and before it
  EditingShape,  // EditShape of `row`
  Gathering,     // GatherAngles of `row`
  EndPrompt,     // AskEndOrMenu of `row`
};

// Written by RunMenu and RunLesson as they hand over from one routine to the next; read by the
// program object at a wait. The lesson routines themselves never see it.
struct LessonPhase {
  Phase phase = Phase::Menu;
  const PolygonLesson* row = nullptr;  // the lesson running, outside the menu
};

}  // namespace gaikaku
