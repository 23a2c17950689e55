// The Windows front end: a Win32 window that shows the screen and turns key presses into keys.
#pragma once

#include "shell/command_line.h"

namespace gaikaku {

// Opens the window, runs the lesson program in it and returns the exit status: 0 when the
// learner ends the program or closes the window, 1 when the window cannot be made.
int RunWindows(const WindowOptions& options);

}  // namespace gaikaku
