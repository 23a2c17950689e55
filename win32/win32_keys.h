// The Windows window's key table: a WM_KEYDOWN read as the key-down every window decides on.
#pragma once

#include <windows.h>

#include "window/key_press.h"

namespace gaikaku {

// What a WM_KEYDOWN or WM_SYSKEYDOWN (`wParam`, `lParam`) is, for ActOnKeyDown: keypad digits by
// scan code (NumLock turns them into cursor keys but never moves them), the cursor keys, Enter,
// F11, the modifiers and the keys of the computer by virtual key, and every other key by the
// character the layout gives it without Shift. Ctrl and Shift as GetKeyState tells them now.
KeyDown ReadKeyDown(WPARAM wParam, LPARAM lParam);

}  // namespace gaikaku
