// The Windows key messages, with an input method on and off, read as the keys they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win32/key_message.h"
#include "window/key_press.h"

namespace gaikaku {
namespace {

using Place = KeyDown::Place;

// A US layout's characters for the keys the reading asks about.
std::uint32_t UsLayout(std::uint32_t key) {
  // This replaces the system's layout lookup, so the results don't depend on the keyboard of the
  // machine running the tests. Letters and digits fall to the default 0, yet the tables expect 'a'
  // and '1' for them: the reading has to work those out without the layout.
  switch (key) {
    case vk::kOemMinus: return '-';
    case 0xBB: return '=';
    case vk::kSpace: return ' ';
    // The layout does give a character for Backspace, but the table expects Place::Other with
    // '\0', so a control character from here must not reach the result.
    case vk::kBack: return 8;
    case vk::kTab: return 9;
    case vk::kEscape: return 27;
    default: return 0;
  }
}

// The tables fill these by position: {0x48, true} is an extended key, {0x1C, false, true} has Alt
// down and {0x02, false, false, true} is a repeat. Reordering the fields would silently change the
// rows' meaning.
struct Flags {
  std::uint32_t scan = 0;
  bool extended = false;
  bool alt = false;
  bool repeat = false;
};

std::uint32_t LParam(const Flags& f) {
  // This is the lParam layout of a Windows key message: repeat count 1 in the low word, scan code
  // from bit 16, extended at bit 24, Alt at bit 29 and previously down at bit 30. Cursor up,
  // {0x48, true}, becomes 0x01480001.
  return 1U | f.scan << 16 | (f.extended ? 1U << 24 : 0U) | (f.alt ? 1U << 29 : 0U) |
         (f.repeat ? 1U << 30 : 0U);
}

// Ctrl and Shift are passed separately because lParam has no bits for them; Alt comes in through
// the flags.
KeyDown Read(std::uint32_t virtualKey, const Flags& f, bool ctrl = false, bool shift = false) {
  return ReadKeyMessage({.virtualKey = virtualKey, .flags = LParam(f), .ctrl = ctrl, .shift = shift},
                        &UsLayout);
}

std::string Describe(const KeyDown& d) {
  // Putting place, character and flags into one string lets a single comparison cover them
  // together and show both readings on failure. The character is written as a number so that '\0'
  // stays visible.
  return "place " + std::to_string(static_cast<int>(d.place)) + " character " +
         std::to_string(static_cast<int>(d.character)) + (d.alt ? " alt" : "") +
         (d.ctrl ? " ctrl" : "") + (d.shift ? " shift" : "") + (d.repeat ? " repeat" : "");
}

// What a TSF input method in hiragana mode sends for keys it takes: VK_PROCESSKEY with the
// key's own scan code and extended bit.
struct ProcessKeyCase {
  const char* what;
  Flags flags;
  Place place;
  // '\0' where the key yields no character; keypad digits do carry theirs.
  char character;
};

// The extended bit decides between keys that share a scan code: 0x48 is keypad 8 without it and
// cursor up with it, and 0x10 is the letter q without it and no known key with it. For 0x1C both
// forms are Enter.
const ProcessKeyCase kProcessKeyCases[] = {
    {"main-row 1", {0x02}, Place::Character, '1'},
    {"main-row 2", {0x03}, Place::Character, '2'},
    {"main-row 3", {0x04}, Place::Character, '3'},
    {"main-row 4", {0x05}, Place::Character, '4'},
    {"main-row 5", {0x06}, Place::Character, '5'},
    {"main-row 6", {0x07}, Place::Character, '6'},
    {"main-row 7", {0x08}, Place::Character, '7'},
    {"main-row 8", {0x09}, Place::Character, '8'},
    {"main-row 9", {0x0A}, Place::Character, '9'},
    {"main-row 0", {0x0B}, Place::Character, '0'},
    {"cursor up (extended)", {0x48, true}, Place::Up, '\0'},
    {"cursor left (extended)", {0x4B, true}, Place::Left, '\0'},
    {"cursor right (extended)", {0x4D, true}, Place::Right, '\0'},
    {"cursor down (extended)", {0x50, true}, Place::Down, '\0'},
    // The keypad's keys are the same scan codes without the extended bit, NumLock on or off.
    {"keypad 7", {0x47}, Place::KeypadDigit, '7'},
    {"keypad 8", {0x48}, Place::KeypadDigit, '8'},
    {"keypad 9", {0x49}, Place::KeypadDigit, '9'},
    {"keypad 4", {0x4B}, Place::KeypadDigit, '4'},
    {"keypad 5", {0x4C}, Place::KeypadDigit, '5'},
    {"keypad 6", {0x4D}, Place::KeypadDigit, '6'},
    {"keypad 1", {0x4F}, Place::KeypadDigit, '1'},
    {"keypad 2", {0x50}, Place::KeypadDigit, '2'},
    {"keypad 3", {0x51}, Place::KeypadDigit, '3'},
    {"keypad 0", {0x52}, Place::KeypadDigit, '0'},
    {"keypad minus", {0x4A}, Place::Other, '\0'},
    {"keypad plus", {0x4E}, Place::Other, '\0'},
    {"Enter", {0x1C}, Place::Enter, '\0'},
    {"keypad Enter", {0x1C, true}, Place::Enter, '\0'},
    {"space", {0x39}, Place::Character, ' '},
    {"letter a", {0x1E}, Place::Character, 'a'},
    {"letter q", {0x10}, Place::Character, 'q'},
    {"letter m", {0x32}, Place::Character, 'm'},
    {"minus", {0x0C}, Place::Character, '-'},
    {"Backspace", {0x0E}, Place::Other, '\0'},
    {"F11", {0x57}, Place::F11, '\0'},
    {"Shift", {0x2A}, Place::Modifier, '\0'},
    // The input method's own keys and keys it made up (no scan code) take no step.
    {"半角/全角", {0x29}, Place::Computer, '\0'},
    {"変換", {0x79}, Place::Computer, '\0'},
    {"無変換", {0x7B}, Place::Computer, '\0'},
    {"カタカナ/ひらがな", {0x70}, Place::Computer, '\0'},
    {"no scan code", {0x00}, Place::Computer, '\0'},
    {"a scan code of no known key", {0x7E}, Place::Computer, '\0'},
    {"an extended scan code of no known key", {0x10, true}, Place::Computer, '\0'},
};

TEST(ReadKeyMessage, ProcessKeyIsTheKeyAtItsScanCode) {
  for (const ProcessKeyCase& c : kProcessKeyCases) {
    // The virtual key is the same for every row, so the scan code and the extended bit are all the
    // reading has to go by.
    const KeyDown down = Read(vk::kProcessKey, c.flags);
    EXPECT_EQ(down.place, c.place) << c.what;
    EXPECT_EQ(down.character, c.character) << c.what;
  }
}

// The keys as they come with the input method off: the same reading with it on.
struct PlainKey {
  const char* what;
  std::uint32_t virtualKey;
  Flags flags;
};

// Keypad 2 appears under two virtual keys, kNumpad0 + 2 and kDown, with the same scan code 0x50
// and no extended bit. Both must match the one reading made from VK_PROCESSKEY, so NumLock can't
// change the result.
const PlainKey kPlainKeys[] = {
    {"main-row 1", '1', {0x02}},
    {"main-row 0", '0', {0x0B}},
    {"keypad 2, NumLock on", vk::kNumpad0 + 2, {0x50}},
    {"keypad 2, NumLock off", vk::kDown, {0x50}},
    {"keypad 7, NumLock off", vk::kHome, {0x47}},
    {"keypad 0, NumLock off", vk::kInsert, {0x52}},
    {"cursor up", vk::kUp, {0x48, true}},
    {"cursor right", vk::kRight, {0x4D, true}},
    {"Enter", vk::kReturn, {0x1C}},
    {"F11", vk::kF11, {0x57}},
    {"letter s", 'S', {0x1F}},
    {"held 1", '1', {0x02, false, false, true}},
    {"held right", vk::kRight, {0x4D, true, false, true}},
    {"Alt+Enter", vk::kReturn, {0x1C, false, true}},
};

TEST(ReadKeyMessage, SameKeyWithTheInputMethodOnOrOff) {
  for (const PlainKey& k : kPlainKeys) {
    for (const bool ctrl : {false, true}) {
      const KeyDown off = Read(k.virtualKey, k.flags, ctrl);
      const KeyDown on = Read(vk::kProcessKey, k.flags, ctrl);
      EXPECT_EQ(Describe(on), Describe(off)) << k.what << (ctrl ? " with Ctrl" : "");
      // Two readings that both came out as Computer would be equal and pass the comparison above,
      // although the key had been lost; this rules that out.
      EXPECT_NE(off.place, Place::Computer) << k.what;
    }
  }
}

TEST(ReadKeyMessage, CtrlSSavesWithTheInputMethodOn) {
  // Scan code 0x1F is the S key. The test goes on through ActOnKeyDown, because the shortcut works
  // only if the reading keeps both the letter and the Ctrl state.
  const KeyAction save = ActOnKeyDown(Read(vk::kProcessKey, {0x1F}, true));
  EXPECT_EQ(save.kind, KeyAction::Kind::SavePicture);
  const KeyAction paper = ActOnKeyDown(Read(vk::kProcessKey, {0x1F}, true, true));
  EXPECT_EQ(paper.kind, KeyAction::Kind::SavePaperPicture);
}

TEST(ReadKeyMessage, CtrlHomeGoesBackToTheDecidedShapeAndTheKeypadSevenStaysSeven) {
  // Home and keypad 7 share virtual key and scan code when NumLock is off; the extended bit alone
  // marks the real Home key.
  EXPECT_EQ(ActOnKeyDown(Read(vk::kHome, {0x47, true}, true)).kind, KeyAction::Kind::BackToShape);
  EXPECT_EQ(Read(vk::kHome, {0x47, true}).place, Place::Home);
  // NumLock off: the keypad's 7 says VK_HOME without the extended bit.
  const KeyDown seven = Read(vk::kHome, {0x47});
  EXPECT_EQ(seven.place, Place::KeypadDigit);
  EXPECT_EQ(seven.character, '7');
}

TEST(ReadKeyMessage, InputMethodKeysTakeNoStep) {
  // As a Japanese keyboard sends them with the input method off.
  const PlainKey kImeKeys[] = {
      {"半角/全角 (VK_OEM_AUTO)", 0xF3, {0x29}},  {"半角/全角 (VK_OEM_ENLW)", 0xF4, {0x29}},
      {"漢字", vk::kKanji, {0x29}},               {"変換", vk::kConvert, {0x79}},
      {"無変換", vk::kNonConvert, {0x7B}},        {"ひらがな", 0xF2, {0x70}},
      {"英数", vk::kOemAttn, {0x3A}},             {"IME on", vk::kImeOn, {0x00}},
      {"IME off", vk::kImeOff, {0x00}},           {"かな", vk::kKana, {0x70}},
      {"application menu", vk::kApps, {0x5D, true}}, {"volume up", 0xAF, {0x30, true}},
  };
  // Volume up carries scan code 0x30, which without the extended bit is the letter B, so its row
  // also guards against taking it for a letter.
  for (const PlainKey& k : kImeKeys) {
    EXPECT_EQ(Read(k.virtualKey, k.flags).place, Place::Computer) << k.what;
    // The action is checked besides the place, since a reading of Computer is of use only if
    // ActOnKeyDown then does nothing.
    EXPECT_EQ(ActOnKeyDown(Read(k.virtualKey, k.flags)).kind, KeyAction::Kind::None) << k.what;
  }
}

TEST(PhysicalVirtualKey, OtherKeysKeepTheirOwn) {
  // The scan code replaces the virtual key only for VK_PROCESSKEY. Here 'A' arrives from the
  // position of B and stays 'A', so a remapped layout is respected.
  EXPECT_EQ(PhysicalVirtualKey('A', LParam({0x30})), std::uint32_t{'A'});  // a layout moved it
  EXPECT_EQ(PhysicalVirtualKey(vk::kProcessKey, LParam({0x30})), std::uint32_t{'B'});
  EXPECT_EQ(PhysicalVirtualKey(vk::kProcessKey, LParam({0x48, true})), vk::kUp);
  // Without the extended bit 0x48 gives the numpad digit, as lParam doesn't tell whether NumLock
  // is on.
  EXPECT_EQ(PhysicalVirtualKey(vk::kProcessKey, LParam({0x48})), vk::kNumpad0 + 8);
}

}  // namespace
}  // namespace gaikaku
