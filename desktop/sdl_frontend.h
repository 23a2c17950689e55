// The desktop front end: an SDL2 window that shows the screen and turns key presses into keys.
#pragma once

#include <SDL.h>

#include "console/key.h"

namespace gaikaku {

struct DesktopOptions {
  // Leave with status 0 right after the first frame is presented (for start-up timing).
  bool exitAfterFirstFrame = false;
};

// Opens the window, runs the lesson program in it and returns the exit status: 0 when the
// learner ends the program or closes the window (or SIGTERM arrives), 1 when SDL cannot start.
int RunDesktop(const DesktopOptions& options);

// What one key-down event means to the program.
struct KeyPress {
  enum class Kind { Ignored, Deliver, ToggleFullscreen };
  Kind kind = Kind::Ignored;
  Key key;  // the key to deliver when kind is Deliver
};

// Every key other than the modifiers reaches the program: digits from the main row (by keycode)
// and from the keypad (by scancode, whatever the NumLock state), the cursor keys as 28 to 31,
// letters in lower case, other printable characters as themselves, and every remaining key as
// kOtherKey. F11 and Alt+Enter toggle fullscreen instead (not when repeated by a held key).
inline constexpr Key kOtherKey{'\x7f'};
KeyPress TranslateKeyDown(const SDL_Keysym& keysym, bool repeat);

// The largest whole-number scale of the 640 x 400 picture that fits within 90% of `usable`
// (the desktop area free of panels), at least 1.
int InitialScale(const SDL_Rect& usable);

}  // namespace gaikaku
