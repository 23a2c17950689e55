// What one key-down event of the desktop window means: a key for the lesson, or a window action.
#pragma once

#include <SDL.h>

#include "console/key.h"

namespace gaikaku {

struct KeyPress {
  enum class Kind {
    Ignored,
    Deliver,           // `key` goes to the lesson
    ToggleFullscreen,  // F11, Alt+Enter
    SavePicture,       // Ctrl+S: the picture into the user's pictures folder
  };
  Kind kind = Kind::Ignored;
  Key key;  // the key to deliver when kind is Deliver
};

// Every key other than the modifiers reaches the program: digits from the main row (by keycode)
// and from the keypad (by scancode, whatever the NumLock state), the cursor keys as 28 to 31,
// letters in lower case, other printable characters as themselves, and every remaining key as
// kOtherKey. F11 and Alt+Enter toggle fullscreen and Ctrl+S saves the picture instead; these
// never reach the lesson. `repeat` marks a key the system repeats while it is held: the window's
// own actions and the keys that must act once per press (RepeatsWhenHeld) then do nothing.
inline constexpr Key kOtherKey{'\x7f'};
KeyPress TranslateKeyDown(const SDL_Keysym& keysym, bool repeat);

}  // namespace gaikaku
