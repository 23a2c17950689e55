// The Windows front end: a Win32 window that shows the screen and turns key presses into keys.
#pragma once

#include <vector>

#include "console/key.h"

namespace gaikaku {

struct WindowsOptions {
  bool fullscreen = false;  // start fullscreen (for a projector)
  std::vector<Key> keys;    // the moment to start at (checked with ParseMoment)
  // Leave with status 0 right after the first frame is painted (for start-up timing).
  bool exitAfterFirstFrame = false;
};

// Opens the window, runs the lesson program in it and returns the exit status: 0 when the
// learner ends the program or closes the window, 1 when the window cannot be made.
int RunWindows(const WindowsOptions& options);

}  // namespace gaikaku
