// How a run of the program stops, and the one way to stop it from inside a wait.
#pragma once

namespace gaikaku {

enum class RunEnd {
  LearnerEnded,  // "1" at the end prompt
  InputUsedUp,   // a scripted or generated key stream ran dry, or a host wanted no more keys
  WindowClosed,  // the learner closed the window, or the system asked the program to stop
};

// What StopRun throws: it unwinds every lesson routine up to the run that started them, which
// catches it and returns `why`. Nothing else throws or catches it.
struct RunStopped {
  RunEnd why;
};

// Leaves the running program from any depth of the lesson. Only a console calls it, from inside
// an operation that a run started.
[[noreturn]] void StopRun(RunEnd why);

}  // namespace gaikaku
