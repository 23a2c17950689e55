// The desktop front end: an SDL2 window that shows the screen and turns key presses into keys.
#pragma once

#include "shell/command_line.h"

namespace gaikaku {

// Opens the window, runs the lesson program in it and returns the exit status: 0 when the
// learner ends the program or closes the window (or SIGTERM arrives), 1 when there is no display
// or SDL cannot start.
int RunDesktop(const WindowOptions& options);

// Whether SDL picked a video driver that shows nothing (it falls back to "offscreen" when there
// is no display) although nobody asked for it: `requested` is SDL_VIDEODRIVER's value or null.
bool ShowsNothing(const char* currentDriver, const char* requested);

}  // namespace gaikaku
