// Windows pointer messages (WM_POINTER: touch, pen, mouse) read as the window session's pointer
// events: a pure reading, built and tested on every system (no Windows headers here).
#pragma once

#include <cstdint>
#include <optional>

#include "window/window_session.h"

namespace gaikaku {

// Numbers as Windows documents them (WinUser.h).
namespace pointer {
enum class Type : std::uint32_t { Pointer = 1, Touch = 2, Pen = 3, Mouse = 4, Touchpad = 5 };
inline constexpr std::uint32_t kFlagInContact = 0x4;
inline constexpr std::uint32_t kFlagFirstButton = 0x10;   // a finger down, a pen's tip, the left button
inline constexpr std::uint32_t kFlagSecondButton = 0x20;  // a pen's barrel button, the right button
inline constexpr std::uint32_t kFlagPrimary = 0x2000;     // the first finger of several
inline constexpr std::uint32_t kFlagCanceled = 0x8000;    // the system took the contact
// POINTER_BUTTON_CHANGE_TYPE, for a mouse: which button went down or up.
inline constexpr std::uint32_t kFirstButtonDown = 1, kFirstButtonUp = 2;
}  // namespace pointer

// What one pointer message says, as GetPointerType and GetPointerInfo give it.
struct PointerMessage {
  enum class Kind { Down, Update, Up, CaptureChanged };
  Kind kind = Kind::Update;
  std::uint32_t pointerId = 0;
  pointer::Type type = pointer::Type::Pointer;
  std::uint32_t flags = 0;         // POINTER_FLAG_...
  std::uint32_t buttonChange = 0;  // POINTER_BUTTON_CHANGE_TYPE
  int screenX = 0;                 // ptPixelLocation: device pixels of the screen
  int screenY = 0;
  int clientLeft = 0;  // the client area's corner on the screen (ClientToScreen of 0, 0)
  int clientTop = 0;
};

// What the session is told.
struct PointerAction {
  enum class Kind { None, Down, Move, Up, Cancel };
  Kind kind = Kind::None;
  PointerEvent event;
};

// Reads pointer messages one after another. The pointer that drags is the one whose contact
// began as the primary one (the first finger, a pen's tip, the left button): only it can be
// cancelled, and the session hears of the others as not primary, so that they disturb nothing.
class PointerReading {
 public:
  PointerAction Read(const PointerMessage& message);

 private:
  std::optional<std::uint32_t> dragging_;  // the id of the primary contact that is down
};

}  // namespace gaikaku
