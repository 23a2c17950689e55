// Which key the program sees for each key-down event, and the window's starting scale.
#include <gtest/gtest.h>

#include <string>

#include "desktop/sdl_frontend.h"

namespace gaikaku {
namespace {

SDL_Keysym Keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

struct KeyCase {
  const char* what;
  SDL_Keysym keysym;
  KeyPress::Kind kind;
  Key key;
};

using Kind = KeyPress::Kind;

const KeyCase kKeyCases[] = {
    {"main-row digit", Keysym(SDL_SCANCODE_2, SDLK_2), Kind::Deliver, Key{'2'}},
    {"main-row digit with Shift", Keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT), Kind::Deliver, Key{'1'}},
    // With NumLock on the keypad gives digit keycodes, with it off cursor keycodes.
    {"keypad 2, NumLock on", Keysym(SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM), Kind::Deliver, Key{'2'}},
    {"keypad 2, NumLock off", Keysym(SDL_SCANCODE_KP_2, SDLK_DOWN), Kind::Deliver, Key{'2'}},
    {"keypad 4, NumLock off", Keysym(SDL_SCANCODE_KP_4, SDLK_LEFT), Kind::Deliver, Key{'4'}},
    {"keypad 6, NumLock off", Keysym(SDL_SCANCODE_KP_6, SDLK_RIGHT), Kind::Deliver, Key{'6'}},
    {"keypad 8, NumLock off", Keysym(SDL_SCANCODE_KP_8, SDLK_UP), Kind::Deliver, Key{'8'}},
    {"keypad 1, NumLock off", Keysym(SDL_SCANCODE_KP_1, SDLK_END), Kind::Deliver, Key{'1'}},
    {"keypad 9", Keysym(SDL_SCANCODE_KP_9, SDLK_KP_9), Kind::Deliver, Key{'9'}},
    {"keypad 0", Keysym(SDL_SCANCODE_KP_0, SDLK_KP_0), Kind::Deliver, Key{'0'}},
    {"cursor right", Keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT), Kind::Deliver, kKeyRight},
    {"cursor left", Keysym(SDL_SCANCODE_LEFT, SDLK_LEFT), Kind::Deliver, kKeyLeft},
    {"cursor up", Keysym(SDL_SCANCODE_UP, SDLK_UP), Kind::Deliver, kKeyUp},
    {"cursor down", Keysym(SDL_SCANCODE_DOWN, SDLK_DOWN), Kind::Deliver, kKeyDown},
    {"letter", Keysym(SDL_SCANCODE_A, SDLK_a), Kind::Deliver, Key{'a'}},
    {"letter with Shift stays lower case", Keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_RSHIFT), Kind::Deliver,
     Key{'q'}},
    {"space", Keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), Kind::Deliver, Key{' '}},
    {"punctuation", Keysym(SDL_SCANCODE_MINUS, SDLK_MINUS), Kind::Deliver, Key{'-'}},
    {"Enter", Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Kind::Deliver, kOtherKey},
    {"Escape", Keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Kind::Deliver, kOtherKey},
    {"F1", Keysym(SDL_SCANCODE_F1, SDLK_F1), Kind::Deliver, kOtherKey},
    {"Home", Keysym(SDL_SCANCODE_HOME, SDLK_HOME), Kind::Deliver, kOtherKey},
    {"keypad Enter", Keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Kind::Deliver, kOtherKey},
    {"Japanese conversion key", Keysym(SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN), Kind::Deliver,
     kOtherKey},
    {"non-ASCII keycode", Keysym(SDL_SCANCODE_INTERNATIONAL3, 0xa5), Kind::Deliver, kOtherKey},
    {"left Shift", Keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Kind::Ignored, Key{}},
    {"right Ctrl", Keysym(SDL_SCANCODE_RCTRL, SDLK_RCTRL), Kind::Ignored, Key{}},
    {"left Alt", Keysym(SDL_SCANCODE_LALT, SDLK_LALT), Kind::Ignored, Key{}},
    {"AltGr", Keysym(SDL_SCANCODE_MODE, SDLK_MODE), Kind::Ignored, Key{}},
    {"NumLock", Keysym(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), Kind::Ignored, Key{}},
    {"CapsLock", Keysym(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), Kind::Ignored, Key{}},
    {"F11", Keysym(SDL_SCANCODE_F11, SDLK_F11), Kind::ToggleFullscreen, Key{}},
    {"Alt+Enter", Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Kind::ToggleFullscreen, Key{}},
    {"Alt+keypad Enter", Keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT),
     Kind::ToggleFullscreen, Key{}},
};

TEST(TranslateKeyDown, GivesTheProgramsKey) {
  for (const KeyCase& c : kKeyCases) {
    const KeyPress press = TranslateKeyDown(c.keysym, false);
    EXPECT_EQ(press.kind, c.kind) << c.what;
    if (c.kind == Kind::Deliver) {
      EXPECT_EQ(press.key.code(), c.key.code()) << c.what;
    }
  }
}

TEST(TranslateKeyDown, RepeatedKeysRepeatButDoNotToggleFullscreen) {
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_KP_6, SDLK_RIGHT), true).key, Key{'6'});
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_LEFT, SDLK_LEFT), true).key, kKeyLeft);
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_F11, SDLK_F11), true).kind, Kind::Ignored);
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), true).kind,
            Kind::Ignored);
}

TEST(InitialScale, LargestWholeScaleWithinNinetyPercent) {
  struct Case {
    SDL_Rect usable;
    int scale;
  };
  const Case cases[] = {
      {{0, 0, 1280, 1024}, 1},  // 2x would take all of the width
      {{0, 0, 1600, 1200}, 2},  {{0, 0, 1920, 1050}, 2}, {{0, 0, 2560, 1400}, 3},
      {{0, 0, 3840, 2120}, 4},  // the height decides
      {{0, 0, 1024, 560}, 1},   {{0, 0, 320, 200}, 1},   // never below 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialScale(c.usable), c.scale) << c.usable.w << "x" << c.usable.h;
  }
}

}  // namespace
}  // namespace gaikaku
