// The desktop window's key table: an SDL key-down event read as the key-down every window decides on.
#pragma once

#include <SDL.h>

#include "window/key_press.h"

namespace gaikaku {

// What the event is, for ActOnKeyDown: digits of the keypad by scancode (whatever the NumLock
// state: with it off their keycodes are cursor keys), the cursor keys, Enter, F11 and the
// modifiers by keycode or scancode, and every other key by its keycode, which for a character
// key is its unshifted character (letters in lower case).
KeyDown ReadKeyDown(const SDL_Keysym& keysym, bool repeat);

}  // namespace gaikaku
