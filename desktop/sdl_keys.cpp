// The desktop window's key table: SDL key-down events to lesson keys and window actions.
#include "desktop/sdl_keys.h"

namespace gaikaku {

namespace {

bool IsModifier(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The digit of a keypad key, or '\0'. Keypad keys are told by their place on the keyboard,
// so they give digits with NumLock off too (then their keycodes are cursor keys).
char KeypadDigit(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
  }
  return scancode == SDL_SCANCODE_KP_0 ? '0' : '\0';
}

Key LessonKey(const SDL_Keysym& keysym) {
  if (const char digit = KeypadDigit(keysym.scancode); digit != '\0') return Key{digit};
  switch (keysym.sym) {
    case SDLK_RIGHT:
      return kKeyRight;
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_UP:
      return kKeyUp;
    case SDLK_DOWN:
      return kKeyDown;
    default:
      break;
  }
  // Keycodes of character keys are their unshifted character; letters are lower case.
  if (keysym.sym >= 0x20 && keysym.sym <= 0x7e) return Key{static_cast<char>(keysym.sym)};
  return kOtherKey;
}

}  // namespace

KeyPress TranslateKeyDown(const SDL_Keysym& keysym, bool repeat) {
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const auto windowAction = [repeat](KeyPress::Kind kind) {
    return KeyPress{repeat ? KeyPress::Kind::Ignored : kind, Key{}};
  };
  if (keysym.sym == SDLK_F11 || (alt && (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER))) {
    return windowAction(KeyPress::Kind::ToggleFullscreen);
  }
  if (ctrl && keysym.sym == SDLK_s) return windowAction(KeyPress::Kind::SavePicture);
  if (IsModifier(keysym.scancode)) return {};
  const Key key = LessonKey(keysym);
  if (repeat && !RepeatsWhenHeld(key)) return {};
  return {KeyPress::Kind::Deliver, key};
}

}  // namespace gaikaku
