// The Windows window's key table: a WM_KEYDOWN read as the key-down every window decides on.
#pragma once

#include <windows.h>

#include "window/key_press.h"

namespace gaikaku {

// What a WM_KEYDOWN or WM_SYSKEYDOWN (`wParam`, `lParam`) is, for ActOnKeyDown (ReadKeyMessage
// in win32/key_message.h), with Ctrl and Shift as GetKeyState tells them now and the characters
// of the keyboard layout in use.
KeyDown ReadKeyDown(WPARAM wParam, LPARAM lParam);

}  // namespace gaikaku
