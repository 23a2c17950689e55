// The program object's run, the unwinding behind StopRun, and the view of the movable vertices.
#include "shell/program.h"

#include "lesson/edit_shape.h"
#include "lesson/polygon_lesson.h"
#include "shell/shell.h"

namespace gaikaku {

namespace {

// Carries StopRun's reason from a console operation out of every lesson routine to the run.
struct Unwind {
  RunEnd why;
};

}  // namespace

void StopRun(RunEnd why) { throw Unwind{why}; }

RunEnd RunOnConsole(Console& console, LessonState& state) {
  try {
    RunMenu(console, state);
  } catch (const Unwind& stop) {
    return stop.why;
  }
}

RunEnd Program::Run() { return RunOnConsole(console_, state_); }

MovableVertices Program::Movable() const { return MovableOnScreen(screen(), state_); }

MovableVertices MovableOnScreen(const Screen& screen, const LessonState& state) {
  for (const PolygonLesson& row : kPolygonLessons) {
    if (screen.Shows(24, 2, row.question) && screen.Shows(10, 22, row.instruction)) {
      return MovableVerticesOf(state, row);
    }
  }
  return {};
}

}  // namespace gaikaku
