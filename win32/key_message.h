// A Windows key message read as the key-down every window decides on: a pure function, built and
// tested on every system (no Windows headers here).
#pragma once

#include <cstdint>

#include "window/key_press.h"

namespace gaikaku {

// Virtual-key numbers as Windows documents them (WinUser.h), for the keys the reading tells apart.
namespace vk {
inline constexpr std::uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D;
inline constexpr std::uint32_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kPause = 0x13,
                               kCapital = 0x14;
inline constexpr std::uint32_t kKana = 0x15, kImeOn = 0x16, kKanji = 0x19, kImeOff = 0x1A;
inline constexpr std::uint32_t kEscape = 0x1B, kConvert = 0x1C, kNonConvert = 0x1D, kSpace = 0x20;
inline constexpr std::uint32_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
inline constexpr std::uint32_t kSnapshot = 0x2C, kInsert = 0x2D, kDelete = 0x2E;
inline constexpr std::uint32_t kLWin = 0x5B, kRWin = 0x5C, kApps = 0x5D, kSleep = 0x5F;
inline constexpr std::uint32_t kNumpad0 = 0x60, kNumpad9 = 0x69;
inline constexpr std::uint32_t kMultiply = 0x6A, kAdd = 0x6B, kSeparator = 0x6C, kSubtract = 0x6D,
                               kDecimal = 0x6E, kDivide = 0x6F;
inline constexpr std::uint32_t kF1 = 0x70, kF10 = 0x79, kF11 = 0x7A, kF12 = 0x7B;
inline constexpr std::uint32_t kNumLock = 0x90, kScroll = 0x91;
inline constexpr std::uint32_t kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2, kRControl = 0xA3,
                               kLMenu = 0xA4, kRMenu = 0xA5;
// VK_BROWSER_BACK to VK_LAUNCH_APP2: browser, sound, media and launch keys, one run of numbers.
inline constexpr std::uint32_t kBrowserBack = 0xA6, kLaunchApp2 = 0xB7;
inline constexpr std::uint32_t kOemMinus = 0xBD;
// An input method took the key; the scan code says which key it was.
inline constexpr std::uint32_t kProcessKey = 0xE5;
// VK_OEM_ATTN (VK_DBE_ALPHANUMERIC) to VK_DBE_ENTERDLGCONVERSIONMODE: the Japanese keyboard's and
// input method's mode keys (英数, カタカナ, ひらがな, 半角/全角, ローマ字, ...).
inline constexpr std::uint32_t kOemAttn = 0xF0, kDbeEnterDlgConversionMode = 0xFD;
}  // namespace vk

// One WM_KEYDOWN or WM_SYSKEYDOWN and the state of the modifiers when it came.
struct KeyMessage {
  std::uint32_t virtualKey = 0;  // wParam
  std::uint32_t flags = 0;       // lParam: scan code in bits 16-23, extended 24, Alt 29, repeat 30
  bool ctrl = false;             // GetKeyState(VK_CONTROL) < 0
  bool shift = false;            // GetKeyState(VK_SHIFT) < 0
};

// The character the keyboard layout gives a virtual key without Shift (MapVirtualKeyW's
// MAPVK_VK_TO_CHAR: upper-case letters, the high bit for a dead key, 0 for none).
using LayoutCharacter = std::uint32_t (*)(std::uint32_t virtualKey);

// The virtual key of the physical key under the message: its own, or for a key an input method
// took (VK_PROCESSKEY) the key at its scan code (set 1, the extended bit telling the cursor block
// from the keypad); 0 when the scan code names no key this reading knows.
std::uint32_t PhysicalVirtualKey(std::uint32_t virtualKey, std::uint32_t flags);

// What the message is, for ActOnKeyDown, whether an input method is on or off: keypad digits by
// scan code (NumLock turns them into cursor keys but never moves them), the cursor keys, Enter,
// F11, the modifiers and the keys of the computer by virtual key, and every other key by the
// character `layout` gives it.
KeyDown ReadKeyMessage(const KeyMessage& message, LayoutCharacter layout);

}  // namespace gaikaku
