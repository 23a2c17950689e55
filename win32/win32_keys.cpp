// The Windows key table: the key message's reading given the modifiers and the keyboard layout.
#include "win32/win32_keys.h"

#include <ime.h>

#include <cstdint>

#include "win32/key_message.h"

namespace gaikaku {

namespace {

// The numbers win32/key_message.h writes out are Windows' own.
static_assert(vk::kBack == VK_BACK && vk::kTab == VK_TAB && vk::kReturn == VK_RETURN);
// These checks run at compile time only: a number that differs stops the build. A constant added
// to the header is covered only once it is compared here too.
static_assert(vk::kShift == VK_SHIFT && vk::kControl == VK_CONTROL && vk::kMenu == VK_MENU);
static_assert(vk::kPause == VK_PAUSE && vk::kCapital == VK_CAPITAL && vk::kKana == VK_KANA);
static_assert(vk::kImeOn == VK_IME_ON && vk::kKanji == VK_KANJI && vk::kImeOff == VK_IME_OFF);
static_assert(vk::kEscape == VK_ESCAPE && vk::kConvert == VK_CONVERT && vk::kNonConvert == VK_NONCONVERT);
static_assert(vk::kSpace == VK_SPACE && vk::kPrior == VK_PRIOR && vk::kNext == VK_NEXT);
static_assert(vk::kEnd == VK_END && vk::kHome == VK_HOME && vk::kLeft == VK_LEFT && vk::kUp == VK_UP);
static_assert(vk::kRight == VK_RIGHT && vk::kDown == VK_DOWN && vk::kSnapshot == VK_SNAPSHOT);
static_assert(vk::kInsert == VK_INSERT && vk::kDelete == VK_DELETE && vk::kLWin == VK_LWIN);
static_assert(vk::kRWin == VK_RWIN && vk::kApps == VK_APPS && vk::kSleep == VK_SLEEP);
// The number pad's digits run without a gap from 0x60 to 0x69, so checking both ends fixes the
// range.
static_assert(vk::kNumpad0 == VK_NUMPAD0 && vk::kNumpad9 == VK_NUMPAD9 && vk::kMultiply == VK_MULTIPLY);
static_assert(vk::kAdd == VK_ADD && vk::kSeparator == VK_SEPARATOR && vk::kSubtract == VK_SUBTRACT);
static_assert(vk::kDecimal == VK_DECIMAL && vk::kDivide == VK_DIVIDE && vk::kF1 == VK_F1);
static_assert(vk::kF10 == VK_F10 && vk::kF11 == VK_F11 && vk::kF12 == VK_F12);
static_assert(vk::kNumLock == VK_NUMLOCK && vk::kScroll == VK_SCROLL && vk::kLShift == VK_LSHIFT);
static_assert(vk::kRShift == VK_RSHIFT && vk::kLControl == VK_LCONTROL && vk::kRControl == VK_RCONTROL);
static_assert(vk::kLMenu == VK_LMENU && vk::kRMenu == VK_RMENU && vk::kOemMinus == VK_OEM_MINUS);
static_assert(vk::kBrowserBack == VK_BROWSER_BACK && vk::kLaunchApp2 == VK_LAUNCH_APP2);
// Windows has two names for this one number, so a single constant must match both.
static_assert(vk::kProcessKey == VK_PROCESSKEY && vk::kOemAttn == VK_OEM_ATTN &&
              vk::kOemAttn == VK_DBE_ALPHANUMERIC);
static_assert(vk::kDbeEnterDlgConversionMode == VK_DBE_ENTERDLGCONVERSIONMODE);

// Gives the key's unshifted character in the current layout, or 0 where it has none. A dead key
// comes with the top bit set.
std::uint32_t LayoutCharacterNow(std::uint32_t virtualKey) { return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR); }

}  // namespace

// Call it while the key's message is being handled: GetKeyState follows the messages this thread
// has taken from its queue, not the keys held at this instant.
KeyDown ReadKeyDown(WPARAM wParam, LPARAM lParam) {
  // The low 32 bits of lParam hold all the key's details: 0x014B0001 is repeat count 1, scan code
  // 0x4B and the extended bit. GetKeyState is negative while a key is down; its lowest bit is only
  // the toggle, so a test for non-zero would take a released key for a held one.
  return ReadKeyMessage({.virtualKey = static_cast<std::uint32_t>(wParam),
                         .flags = static_cast<std::uint32_t>(lParam),
                         .ctrl = GetKeyState(VK_CONTROL) < 0,
                         .shift = GetKeyState(VK_SHIFT) < 0},
                        &LayoutCharacterNow);
}

}  // namespace gaikaku
