// The start every window front end makes (desktop, Windows, page): the program over the front
// end, at the moment its keys lead to, run until it stops.
#pragma once

#include <memory>
#include <span>

#include "console/frontend.h"
#include "console/key.h"
#include "shell/moment.h"
#include "shell/program.h"

namespace gaikaku {

// What a front end does at the start beyond its platform's work.
class ProgramHost {
 public:
  // The program made for the run, before it starts (the page's link button asks it its moment).
  virtual void Made(const Program& /*program*/) {}
  // The keys make no moment: whether the program runs from the menu all the same (the page, which
  // tells of its link) or not at all (a command line, which checked its keys before).
  virtual bool RunDespite(const MomentRefusal& /*refusal*/) { return false; }

  virtual ~ProgramHost() = default;
};

// Makes the program over `frontend` (once, on the heap), starts it at the moment `keys` lead to
// (StartMoment) and runs it until it stops, however that is. Returns the program, whose last
// screen stays on show; none when the refused keys stopped the start.
std::unique_ptr<Program> RunProgram(Frontend& frontend, std::span<const Key> keys, ProgramHost& host);

}  // namespace gaikaku
