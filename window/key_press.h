// What one key-down of a physical keyboard means to the program, decided alike in every window.
#pragma once

#include "console/key.h"

namespace gaikaku {

// A key-down as a window system reports it, reduced to what the decision needs. Each front end
// fills it from its own event (SDL's keysym, Win32's virtual key and scan code).
struct KeyDown {
  enum class Place {
    Character,    // a key of the main block: `character` is what it gives without Shift
    KeypadDigit,  // a digit key of the keypad, told by its place whatever NumLock says
    Right,
    Left,
    Up,
    Down,
    Enter,     // either Enter key
    F11,
    Home,
    Modifier,  // Shift, Ctrl, Alt, the system keys, AltGr and the lock keys
    Computer,  // keys of the computer, not of the lesson: volume, media, brightness, the
               // application-menu key, Print Screen, Pause, and the input-method keys
               // 半角/全角, 変換, 無変換, カタカナ/ひらがな
    Other,     // every other key (function keys, Escape, Tab, the keypad's operators, ...)
  };
  Place place = Place::Other;
  // Character: the layout's character, letters in lower case ('\0' when it gives none or one
  // outside printable ASCII); KeypadDigit: '0' to '9'.
  char character = '\0';
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool repeat = false;  // a repeat of a held key
};

// What the front end does with it.
struct KeyAction {
  enum class Kind {
    None,              // nothing: a modifier, or a repeat that must not act
    Deliver,           // hand `key` to the program
    ToggleFullscreen,  // F11 or Alt+Enter
    SavePicture,       // Ctrl+S: the front end's own, never a key of the lesson
    SavePaperPicture,  // Ctrl+Shift+S: the same on a white ground, for a worksheet
    Back,              // Ctrl+Z: one key back through the run's history
    Forward,           // Ctrl+Y or Ctrl+Shift+Z: one key forward again
    BackToShape,       // Ctrl+Home: back to the shape decided for the last gathering
  };
  Kind kind = Kind::None;
  Key key;  // the key to deliver when kind is Deliver
};

// The key of every key that gives no printable character, so that the lessons still see a key.
inline constexpr Key kOtherKey{'\x7f'};

// Digits from the main row and the keypad, the cursor keys as 28 to 31, printable characters as
// themselves, and every remaining key other than a modifier or a key of the computer as
// kOtherKey. F11, Alt+Enter, Ctrl+S, Ctrl+Shift+S and Ctrl+Home are the window's own and act
// once per press; Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z repeat when held; a held "1" acts once.
KeyAction ActOnKeyDown(const KeyDown& down);

}  // namespace gaikaku
