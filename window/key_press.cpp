// The one decision of what a key-down does, shared by the window front ends.
#include "window/key_press.h"

namespace gaikaku {

namespace {

using Place = KeyDown::Place;
using Kind = KeyAction::Kind;

// The window's own keys act once per press; a held one does nothing more.
KeyAction Once(Kind kind, bool repeat) { return {repeat ? Kind::None : kind, Key{}}; }

Key KeyOf(const KeyDown& down) {
  switch (down.place) {
    case Place::KeypadDigit:
      return Key{down.character};
    case Place::Right:
      return kKeyRight;
    case Place::Left:
      return kKeyLeft;
    case Place::Up:
      return kKeyUp;
    case Place::Down:
      return kKeyDown;
    case Place::Character:
      if (down.character >= 0x20 && down.character <= 0x7e) return Key{down.character};
      return kOtherKey;
    default:
      return kOtherKey;
  }
}

}  // namespace

KeyAction ActOnKeyDown(const KeyDown& down) {
  if (down.place == Place::F11 || (down.alt && down.place == Place::Enter)) {
    return Once(Kind::ToggleFullscreen, down.repeat);
  }
  if (down.ctrl && !down.alt && down.place == Place::Character && down.character == 's') {
    return Once(down.shift ? Kind::SavePaperPicture : Kind::SavePicture, down.repeat);
  }
  if (down.ctrl && !down.alt && down.place == Place::Character && down.character == 'z') {
    return {down.shift ? Kind::Forward : Kind::Back, Key{}};
  }
  if (down.ctrl && !down.alt && down.place == Place::Character && down.character == 'y') {
    return {Kind::Forward, Key{}};
  }
  if (down.ctrl && !down.alt && down.place == Place::Home) return Once(Kind::BackToShape, down.repeat);
  if (down.place == Place::Modifier || down.place == Place::Computer) return {};
  const Key key = KeyOf(down);
  if (down.repeat && !RepeatsWhenHeld(key)) return {};
  return {Kind::Deliver, key};
}

}  // namespace gaikaku
