// How a run of the program stops, and the one way to stop it from inside a wait.
#pragma once

namespace gaikaku {

enum class RunEnd {
  LearnerEnded,  // "1" at the end prompt
  InputUsedUp,   // a scripted or generated key stream ran dry, or a host wanted no more keys
  WindowClosed,  // the learner closed the window, or the system asked the program to stop
};

// Leaves the running program from any depth of the lesson: Program::Run (shell/program.h)
// returns `why`. Only a console calls it, from inside an operation that the running program
// made; its means of unwinding belong to the program object alone.
[[noreturn]] void StopRun(RunEnd why);

}  // namespace gaikaku
