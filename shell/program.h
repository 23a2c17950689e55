// The program object: the one lesson state and the console, run from the menu until it stops.
#pragma once

#include "console/console.h"
#include "console/frontend.h"
#include "console/program_view.h"
#include "console/run_end.h"
#include "console/screen_console.h"
#include "lesson/lesson_state.h"
#include "shell/phase.h"

namespace gaikaku {

// Every host (desktop window, browser page, replay tool, fuzzer, benchmarks, tests) builds the
// program through this object: it owns the zero-filled LessonState and the screen console on the
// host's front end, runs RunMenu and tells how the run stopped. It holds the whole screen model
// (some 300 KB): make it on the heap. One run per object; a new run starts with a new object.
class Program final : public ProgramView {
 public:
  explicit Program(Frontend& frontend) : console_(frontend, *this) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // From the menu until the learner ends the program or the front end stops the run.
  RunEnd Run();

  const LessonState& state() const { return state_; }
  // For tools that set a scene up directly (a benchmark's far-off vertex); front ends read the
  // program only through ProgramView.
  LessonState& state() { return state_; }
  const Screen& screen() const override { return console_.screen(); }
  // The vertices of the lesson whose shape is being edited, while EditShape is the routine
  // waiting; none at every other wait.
  MovableVertices Movable() const override;
  const LessonPhase& phase() const { return phase_; }

 private:
  LessonState state_{};
  LessonPhase phase_{};
  ScreenConsole console_;
};

// RunMenu on a console of the caller's own (the tests' recording console), over the caller's
// state and phase, until a StopRun from the console; returns its reason.
RunEnd RunOnConsole(Console& console, LessonState& state, LessonPhase& phase);
RunEnd RunOnConsole(Console& console, LessonState& state);

// The vertices a drag may move in this phase over this state: those of the lesson whose shape
// is being edited, or none.
MovableVertices MovableIn(const LessonPhase& phase, const LessonState& state);

}  // namespace gaikaku
