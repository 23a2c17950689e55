// Which key the program sees for each key-down event, held keys, and the window's own keys.
#include <gtest/gtest.h>

#include "desktop/sdl_frontend.h"
#include "desktop/sdl_keys.h"

namespace gaikaku {
namespace {

// Scancode and keycode are separate arguments because they can disagree, as on a keypad with
// NumLock off. The empty braces zero the field of SDL_Keysym that is not set here; ReadKeyDown
// reads just the three that are.
SDL_Keysym Keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

// One key-down with the outcome expected of it. `key` counts only where `kind` is Deliver; rows
// for other kinds carry an empty Key{} as filler. `what` is printed when a check fails.
struct KeyCase {
  const char* what;
  SDL_Keysym keysym;
  KeyAction::Kind kind;
  Key key;
};

using Kind = KeyAction::Kind;

// The event's meaning as the window session decides it from the desktop's reading: a key for the
// lesson, or one of the window's own actions.
KeyAction TranslateKeyDown(const SDL_Keysym& keysym, bool repeat) {
  // Both stages run here, so a failing row may lie in the reading or in the decision. Ctrl+S, for
  // instance, is read as Place::Character with character 's' and ctrl set, and the decision made
  // from that has to be SavePicture.
  return ActOnKeyDown(ReadKeyDown(keysym, repeat));
}

// The rows depend on the order of tests in ReadKeyDown: modifier, computer key, keypad digit, and
// only then the keycode. Keypad 2 with NumLock off has the keycode SDLK_DOWN, but its scancode is
// one past SDL_SCANCODE_KP_1, so '1' + 1 gives '2' before the keycode is looked at. Only keycodes
// 0x20 to 0x7e become characters: Escape (0x1b) and 0xa5 fall outside, keep the default place and
// are expected as kOtherKey.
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
    {"s alone is a letter", Keysym(SDL_SCANCODE_S, SDLK_s), Kind::Deliver, Key{'s'}},
    {"Shift+s is a letter", Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LSHIFT), Kind::Deliver, Key{'s'}},
    {"Alt+s is a letter", Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LALT), Kind::Deliver, Key{'s'}},
    {"Ctrl with another letter is the letter", Keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL),
     Kind::Deliver, Key{'a'}},
    {"letter with Shift stays lower case", Keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_RSHIFT), Kind::Deliver,
     Key{'q'}},
    {"space", Keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), Kind::Deliver, Key{' '}},
    {"punctuation", Keysym(SDL_SCANCODE_MINUS, SDLK_MINUS), Kind::Deliver, Key{'-'}},
    {"Enter", Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Kind::Deliver, kOtherKey},
    {"Escape", Keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Kind::Deliver, kOtherKey},
    {"F1", Keysym(SDL_SCANCODE_F1, SDLK_F1), Kind::Deliver, kOtherKey},
    {"Home", Keysym(SDL_SCANCODE_HOME, SDLK_HOME), Kind::Deliver, kOtherKey},
    {"Ctrl+Home", Keysym(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL), Kind::BackToShape, Key{}},
    {"Ctrl+Z", Keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL), Kind::Back, Key{}},
    {"Ctrl+Y", Keysym(SDL_SCANCODE_Y, SDLK_y, KMOD_RCTRL), Kind::Forward, Key{}},
    {"keypad Enter", Keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Kind::Deliver, kOtherKey},
    // Keys of the computer, never of the lesson.
    {"Menu (application) key", Keysym(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), Kind::None, Key{}},
    {"Japanese conversion key 変換", Keysym(SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN), Kind::None, Key{}},
    {"無変換", Keysym(SDL_SCANCODE_INTERNATIONAL5, SDLK_UNKNOWN), Kind::None, Key{}},
    {"カタカナ/ひらがな", Keysym(SDL_SCANCODE_INTERNATIONAL2, SDLK_UNKNOWN), Kind::None, Key{}},
    {"半角/全角 on a Japanese layout", Keysym(SDL_SCANCODE_GRAVE, SDLK_UNKNOWN), Kind::None, Key{}},
    {"` on a US layout is a lesson key", Keysym(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE), Kind::Deliver, Key{'`'}},
    {"volume up", Keysym(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP), Kind::None, Key{}},
    {"mute", Keysym(SDL_SCANCODE_MUTE, SDLK_MUTE), Kind::None, Key{}},
    {"play", Keysym(SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY), Kind::None, Key{}},
    {"brightness up", Keysym(SDL_SCANCODE_BRIGHTNESSUP, SDLK_BRIGHTNESSUP), Kind::None, Key{}},
    {"Print Screen", Keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), Kind::None, Key{}},
    {"Pause", Keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE), Kind::None, Key{}},
    {"non-ASCII keycode", Keysym(SDL_SCANCODE_INTERNATIONAL3, 0xa5), Kind::Deliver, kOtherKey},
    {"F11", Keysym(SDL_SCANCODE_F11, SDLK_F11), Kind::ToggleFullscreen, Key{}},
    {"Alt+Enter", Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Kind::ToggleFullscreen, Key{}},
    {"Alt+keypad Enter", Keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT),
     Kind::ToggleFullscreen, Key{}},
    {"Ctrl+S", Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL), Kind::SavePicture, Key{}},
    {"right Ctrl+S", Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_RCTRL), Kind::SavePicture, Key{}},
    {"Ctrl+Shift+S: for paper", Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LSHIFT),
     Kind::SavePaperPicture, Key{}},
    {"Ctrl+S with CapsLock and NumLock on", Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_CAPS | KMOD_NUM),
     Kind::SavePicture, Key{}},
};

// Each row is tried as a fresh press. With `repeat` true, rows such as F11 and Ctrl+S would have
// to give None instead, as the test of the window's own keys demands.
TEST(TranslateKeyDown, GivesTheProgramsKey) {
  for (const KeyCase& c : kKeyCases) {
    const KeyAction press = TranslateKeyDown(c.keysym, false);
    EXPECT_EQ(press.kind, c.kind) << c.what;
    // For the window's own actions and for ignored keys the content of `press.key` is left open,
    // so it is not compared.
    if (c.kind == Kind::Deliver) {
      EXPECT_EQ(press.key.code(), c.key.code()) << c.what;
    }
  }
}

// Every modifier key, as the system reports it: its own keycode, and its own flag held while it
// goes down. None of them is a key of the lesson (in gathering every key is a step).
TEST(TranslateKeyDown, EveryModifierKeyIsNoKey) {
  // No expected outcome is stored, since it is Kind::None for every row. `mod` is the key's own
  // flag alone; the loop below builds the other flag states from it.
  struct Modifier {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
  };
  // These twelve scancodes are the ones IsModifier lists. One added there needs a row here, or
  // nothing in this test covers it.
  const Modifier modifiers[] = {
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT},
      {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT},
      {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL},
      {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL},
      {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT},
      {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT},
      {"left GUI (Windows key)", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI},
      {"right GUI", SDL_SCANCODE_RGUI, SDLK_RGUI, KMOD_RGUI},
      {"Mode (AltGr)", SDL_SCANCODE_MODE, SDLK_MODE, KMOD_MODE},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NUM},
      {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_SCROLL},
  };
  for (const Modifier& m : modifiers) {
    // Three states per key: no flag, its own flag, and its own with left Shift and NumLock added.
    // The flags must not matter, because IsModifier looks at the scancode alone. The `|` yields an
    // int, so the result is cast back to Uint16 to give the braced list a single element type.
    for (const Uint16 mod : {Uint16{KMOD_NONE}, m.mod, Uint16(m.mod | KMOD_LSHIFT | KMOD_NUM)}) {
      // A modifier held down must stay silent too, which makes 12 keys × 3 flag states × 2 = 72
      // checks.
      for (const bool repeat : {false, true}) {
        const KeyAction press = TranslateKeyDown(Keysym(m.scancode, m.sym, mod), repeat);
        EXPECT_EQ(press.kind, Kind::None) << m.what << ", mod " << mod << (repeat ? ", repeated" : "");
      }
    }
  }
}

TEST(TranslateKeyDown, AHeldOneActsOncePerPressEveryOtherKeyRepeats) {
  // The digit 1 reaches the decision by two routes: the main row as Place::Character from its
  // keycode, the keypad as Place::KeypadDigit from its scancode. The once-per-press rule has to
  // hold for both, with or without Shift or NumLock.
  const SDL_Keysym ones[] = {
      Keysym(SDL_SCANCODE_1, SDLK_1),
      Keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT),
      Keysym(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM),  // keypad, NumLock on
      Keysym(SDL_SCANCODE_KP_1, SDLK_END),             // keypad, NumLock off
  };
  for (const SDL_Keysym& one : ones) {
    EXPECT_EQ(TranslateKeyDown(one, false).key, Key{'1'}) << one.scancode;
    // The same event differing only in its repeat flag must now yield nothing.
    EXPECT_EQ(TranslateKeyDown(one, true).kind, Kind::None) << one.scancode;
  }
  // The counterpart: keys that go on being delivered while held, other digits from both the main
  // row and the keypad among them. This keeps the rule for 1 from spreading to every digit.
  const KeyCase repeating[] = {
      {"cursor right", Keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT), Kind::Deliver, kKeyRight},
      {"keypad 6, NumLock off", Keysym(SDL_SCANCODE_KP_6, SDLK_RIGHT), Kind::Deliver, Key{'6'}},
      {"keypad 8", Keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), Kind::Deliver, Key{'8'}},
      {"main-row 2", Keysym(SDL_SCANCODE_2, SDLK_2), Kind::Deliver, Key{'2'}},
      {"main-row 9", Keysym(SDL_SCANCODE_9, SDLK_9), Kind::Deliver, Key{'9'}},
      {"letter", Keysym(SDL_SCANCODE_A, SDLK_a), Kind::Deliver, Key{'a'}},
      {"space", Keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), Kind::Deliver, Key{' '}},
      {"Enter", Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Kind::Deliver, kOtherKey},
  };
  for (const KeyCase& c : repeating) {
    const KeyAction press = TranslateKeyDown(c.keysym, true);
    // The expected kind is written out here, so the `kind` column of `repeating` is not read.
    EXPECT_EQ(press.kind, Kind::Deliver) << c.what;
    EXPECT_EQ(press.key, c.key) << c.what;
  }
}

// On a first press these same three events toggle fullscreen or save a picture, as kKeyCases
// expects. If repeats acted as well, holding F11 would flip the window back and forth.
TEST(TranslateKeyDown, TheWindowsOwnKeysDoNothingWhenRepeated) {
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_F11, SDLK_F11), true).kind, Kind::None);
  // Alt makes the difference: a repeated Enter without it is still delivered, as the test above
  // checks.
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), true).kind,
            Kind::None);
  EXPECT_EQ(TranslateKeyDown(Keysym(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL), true).kind, Kind::None);
}

TEST(ShowsNothing, RefusesTheSilentFallbackButObeysARequest) {
  EXPECT_TRUE(ShowsNothing("offscreen", nullptr));
  EXPECT_TRUE(ShowsNothing("dummy", nullptr));
  EXPECT_TRUE(ShowsNothing("offscreen", ""));
  // A null driver name means that no video driver is running. ShowsNothing has to test for it
  // before building its string_view, which must not be made from a null pointer.
  EXPECT_TRUE(ShowsNothing(nullptr, nullptr));
  EXPECT_FALSE(ShowsNothing("x11", nullptr));
  EXPECT_FALSE(ShowsNothing("wayland", nullptr));
  // The request is looked at before the driver's name, so a driver that shows nothing is accepted
  // when SDL_VIDEODRIVER asked for it, which lets the program run without a screen on purpose.
  EXPECT_FALSE(ShowsNothing("offscreen", "offscreen"));
  EXPECT_FALSE(ShowsNothing("dummy", "dummy"));
}

}  // namespace
}  // namespace gaikaku
