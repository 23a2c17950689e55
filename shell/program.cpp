// The program object's run, the unwinding behind StopRun, and the view of the movable vertices.
#include "shell/program.h"

#include "lesson/edit_shape.h"
#include "shell/shell.h"

namespace gaikaku {

namespace {

// Carries StopRun's reason from a console operation out of every lesson routine to the run.
struct Unwind {
  RunEnd why;
};

}  // namespace

void StopRun(RunEnd why) { throw Unwind{why}; }

RunEnd RunOnConsole(Console& console, LessonState& state, LessonPhase& phase) {
  try {
    RunMenu(console, state, phase);
  } catch (const Unwind& stop) {
    return stop.why;
  }
}

RunEnd RunOnConsole(Console& console, LessonState& state) {
  LessonPhase phase;
  return RunOnConsole(console, state, phase);
}

RunEnd Program::Run() { return RunOnConsole(console_, state_, phase_); }

MovableVertices Program::Movable() const { return MovableIn(phase_, state_); }

MovableVertices MovableIn(const LessonPhase& phase, const LessonState& state) {
  if (phase.phase != Phase::EditingShape || phase.row == nullptr) return {};
  return MovableVerticesOf(state, *phase.row);
}

}  // namespace gaikaku
