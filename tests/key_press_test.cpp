// What a window does with each key-down: the key it delivers, or its own fullscreen and save.
#include <gtest/gtest.h>

#include "window/key_press.h"

namespace gaikaku {
namespace {

using Place = KeyDown::Place;
using Kind = KeyAction::Kind;

// One key-down with the action it must bring. The text in `what` is printed when a check fails,
// since the loop over the table would otherwise not show which row broke.
struct Case {
  const char* what;
  KeyDown down;
  Kind kind;
  Key key;  // when kind is Deliver
};

// The inner braces fill KeyDown by position: place, character, Alt, Ctrl, Shift. So
// {Place::Character, 's', false, true} is Ctrl+S, and a key without a character must still spell
// out '\0' to reach the modifiers, as Alt+Enter does. Reordering KeyDown's flags would still
// compile but change what these rows press.
const Case kCases[] = {
    {"main-row digit", {Place::Character, '2'}, Kind::Deliver, Key{'2'}},
    {"keypad digit", {Place::KeypadDigit, '8'}, Kind::Deliver, Key{'8'}},
    {"keypad 0", {Place::KeypadDigit, '0'}, Kind::Deliver, Key{'0'}},
    {"cursor right", {Place::Right}, Kind::Deliver, kKeyRight},
    {"cursor left", {Place::Left}, Kind::Deliver, kKeyLeft},
    {"cursor up", {Place::Up}, Kind::Deliver, kKeyUp},
    {"cursor down", {Place::Down}, Kind::Deliver, kKeyDown},
    {"letter", {Place::Character, 'a'}, Kind::Deliver, Key{'a'}},
    {"space", {Place::Character, ' '}, Kind::Deliver, Key{' '}},
    {"punctuation", {Place::Character, '-'}, Kind::Deliver, Key{'-'}},
    {"tilde, the last printable", {Place::Character, '~'}, Kind::Deliver, Key{'~'}},
    {"character key with no character", {Place::Character, '\0'}, Kind::Deliver, kOtherKey},
    {"control character", {Place::Character, '\t'}, Kind::Deliver, kOtherKey},
    {"DEL", {Place::Character, '\x7f'}, Kind::Deliver, kOtherKey},
    {"Enter", {Place::Enter}, Kind::Deliver, kOtherKey},
    {"other key", {Place::Other}, Kind::Deliver, kOtherKey},
    {"Alt with a letter is the letter", {Place::Character, 'x', true}, Kind::Deliver, Key{'x'}},
    {"Ctrl with a letter is the letter", {Place::Character, 'a', false, true}, Kind::Deliver,
     Key{'a'}},
    {"modifier", {Place::Modifier}, Kind::None, Key{}},
    {"F11", {Place::F11}, Kind::ToggleFullscreen, Key{}},
    {"Alt+F11", {Place::F11, '\0', true}, Kind::ToggleFullscreen, Key{}},
    {"Alt+Enter", {Place::Enter, '\0', true}, Kind::ToggleFullscreen, Key{}},
    {"Ctrl+S", {Place::Character, 's', false, true}, Kind::SavePicture, Key{}},
    {"S alone", {Place::Character, 's'}, Kind::Deliver, Key{'s'}},
    {"Ctrl+Alt+S (AltGr) is no save", {Place::Character, 's', true, true}, Kind::Deliver, Key{'s'}},
    {"Ctrl+Shift+S saves for paper", {Place::Character, 's', false, true, true}, Kind::SavePaperPicture,
     Key{}},
    {"Ctrl+Z goes back", {Place::Character, 'z', false, true}, Kind::Back, Key{}},
    {"Ctrl+Y goes forward", {Place::Character, 'y', false, true}, Kind::Forward, Key{}},
    {"Ctrl+Shift+Z goes forward", {Place::Character, 'z', false, true, true}, Kind::Forward, Key{}},
    {"Z alone is a lesson key", {Place::Character, 'z'}, Kind::Deliver, Key{'z'}},
    {"Ctrl+Home back to the decided shape", {Place::Home, '\0', false, true}, Kind::BackToShape, Key{}},
    {"Home alone is a lesson key", {Place::Home}, Kind::Deliver, kOtherKey},
    {"a key of the computer is none", {Place::Computer}, Kind::None, Key{}},
};

// Each row is a first press, as none of them sets `repeat`; held keys have their own test below.
TEST(ActOnKeyDown, TableOfKeys) {
  for (const Case& c : kCases) {
    const KeyAction action = ActOnKeyDown(c.down);
    EXPECT_EQ(action.kind, c.kind) << c.what;
    // For the other kinds the table's Key{} only fills the place, so the delivered key is compared
    // for Deliver alone.
    if (c.kind == Kind::Deliver) {
      EXPECT_EQ(action.key, c.key) << c.what;
    }
  }
}

// The same key-downs as in the table, now marked as repeats of a key held down. Keys that move or
// step keep acting, while those that switch, save or end something must act once per press.
TEST(ActOnKeyDown, HeldKeysRepeatExceptOneAndTheWindowsOwn) {
  // Takes the key-down by value and sets `repeat` by name, so the calls below need not spell out
  // every flag before it.
  const auto repeated = [](KeyDown down) {
    down.repeat = true;
    return ActOnKeyDown(down);
  };
  EXPECT_EQ(repeated({Place::Right}).key, kKeyRight);
  EXPECT_EQ(repeated({Place::KeypadDigit, '6'}).key, Key{'6'});
  EXPECT_EQ(repeated({Place::Character, '2'}).key, Key{'2'});
  EXPECT_EQ(repeated({Place::Other}).key, kOtherKey);
  // "1" ends editing, gathering and the program: from the main row and the keypad alike.
  EXPECT_EQ(repeated({Place::Character, '1'}).kind, Kind::None);
  EXPECT_EQ(repeated({Place::KeypadDigit, '1'}).kind, Kind::None);
  // From here on, actions that a first press does carry out, as the table shows. If F11 or
  // Alt+Enter acted on repeats, holding it would flip fullscreen back and forth.
  EXPECT_EQ(repeated({Place::F11}).kind, Kind::None);
  EXPECT_EQ(repeated({Place::Enter, '\0', true}).kind, Kind::None);
  EXPECT_EQ(repeated({Place::Character, 's', false, true}).kind, Kind::None);
  EXPECT_EQ(repeated({Place::Home, '\0', false, true}).kind, Kind::None);
  // Held, Ctrl+Z and Ctrl+Y step on through the history.
  EXPECT_EQ(repeated({Place::Character, 'z', false, true}).kind, Kind::Back);
  EXPECT_EQ(repeated({Place::Character, 'y', false, true}).kind, Kind::Forward);
}

}  // namespace
}  // namespace gaikaku
