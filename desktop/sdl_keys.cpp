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

// Keys of the computer rather than of the lesson: sound, media, brightness, the application
// menu, Print Screen, Pause, the browser and launcher keys, and the input-method keys (on a
// Japanese keyboard 変換 and 無変換 are International 4 and 5, カタカナ/ひらがな International 2,
// and 半角/全角 sits where the grave accent is, giving no key of its own).
bool IsComputerKey(const SDL_Keysym& keysym) {
  switch (keysym.scancode) {
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_VOLUMEUP:
    case SDL_SCANCODE_VOLUMEDOWN:
    case SDL_SCANCODE_AUDIONEXT:
    case SDL_SCANCODE_AUDIOPREV:
    case SDL_SCANCODE_AUDIOSTOP:
    case SDL_SCANCODE_AUDIOPLAY:
    case SDL_SCANCODE_AUDIOMUTE:
    case SDL_SCANCODE_AUDIOREWIND:
    case SDL_SCANCODE_AUDIOFASTFORWARD:
    case SDL_SCANCODE_MEDIASELECT:
    case SDL_SCANCODE_BRIGHTNESSDOWN:
    case SDL_SCANCODE_BRIGHTNESSUP:
    case SDL_SCANCODE_DISPLAYSWITCH:
    case SDL_SCANCODE_KBDILLUMTOGGLE:
    case SDL_SCANCODE_KBDILLUMDOWN:
    case SDL_SCANCODE_KBDILLUMUP:
    case SDL_SCANCODE_EJECT:
    case SDL_SCANCODE_SLEEP:
    case SDL_SCANCODE_POWER:
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_MENU:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_WWW:
    case SDL_SCANCODE_MAIL:
    case SDL_SCANCODE_CALCULATOR:
    case SDL_SCANCODE_COMPUTER:
    case SDL_SCANCODE_AC_SEARCH:
    case SDL_SCANCODE_AC_HOME:
    case SDL_SCANCODE_AC_BACK:
    case SDL_SCANCODE_AC_FORWARD:
    case SDL_SCANCODE_AC_STOP:
    case SDL_SCANCODE_AC_REFRESH:
    case SDL_SCANCODE_AC_BOOKMARKS:
    case SDL_SCANCODE_INTERNATIONAL2:
    case SDL_SCANCODE_INTERNATIONAL4:
    case SDL_SCANCODE_INTERNATIONAL5:
    case SDL_SCANCODE_LANG1:
    case SDL_SCANCODE_LANG2:
    case SDL_SCANCODE_LANG3:
    case SDL_SCANCODE_LANG4:
    case SDL_SCANCODE_LANG5:
      return true;
    case SDL_SCANCODE_GRAVE:
      return keysym.sym == SDLK_UNKNOWN;  // 半角/全角 on a Japanese layout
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
  down.shift = (keysym.mod & KMOD_SHIFT) != 0;
  down.repeat = repeat;
  if (IsModifier(keysym.scancode)) {
    down.place = Place::Modifier;
  } else if (IsComputerKey(keysym)) {
    down.place = Place::Computer;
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
      case SDLK_HOME: down.place = Place::Home; break;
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
