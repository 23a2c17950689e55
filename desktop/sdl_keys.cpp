// The desktop window's key table: SDL key-down events read as the shared key-down description.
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

// The digit of a keypad key, or '\0'.
char KeypadDigit(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
  }
  return scancode == SDL_SCANCODE_KP_0 ? '0' : '\0';
}

}  // namespace

KeyDown ReadKeyDown(const SDL_Keysym& keysym, bool repeat) {
  using Place = KeyDown::Place;
  KeyDown down;
  down.alt = (keysym.mod & KMOD_ALT) != 0;
  down.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  down.repeat = repeat;
  if (IsModifier(keysym.scancode)) {
    down.place = Place::Modifier;
  } else if (const char digit = KeypadDigit(keysym.scancode); digit != '\0') {
    down.place = Place::KeypadDigit;
    down.character = digit;
  } else {
    switch (keysym.sym) {
      case SDLK_RIGHT: down.place = Place::Right; break;
      case SDLK_LEFT: down.place = Place::Left; break;
      case SDLK_UP: down.place = Place::Up; break;
      case SDLK_DOWN: down.place = Place::Down; break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: down.place = Place::Enter; break;
      case SDLK_F11: down.place = Place::F11; break;
      default:
        if (keysym.sym >= 0x20 && keysym.sym <= 0x7e) {
          down.place = Place::Character;
          down.character = static_cast<char>(keysym.sym);
        }
        break;
    }
  }
  return down;
}

}  // namespace gaikaku
