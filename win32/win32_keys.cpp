// The Windows key table: virtual keys and scan codes to the places the key decision knows.
#include "win32/win32_keys.h"

#include <ime.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace gaikaku {

namespace {

// Keys of the computer rather than the lesson: sound, media, the browser and launch keys,
// sleep, the application-menu key, Print Screen, Pause, and the input method's keys
// (半角/全角, 変換, 無変換, カタカナ/ひらがな, 漢字, かな and the keys of its modes). An input method
// that takes a key reports VK_PROCESSKEY in its place; the key under it is not read yet.
constexpr UINT kComputerKeys[] = {
    VK_VOLUME_MUTE, VK_VOLUME_DOWN, VK_VOLUME_UP,
    VK_MEDIA_NEXT_TRACK, VK_MEDIA_PREV_TRACK, VK_MEDIA_STOP, VK_MEDIA_PLAY_PAUSE,
    VK_LAUNCH_MAIL, VK_LAUNCH_MEDIA_SELECT, VK_LAUNCH_APP1, VK_LAUNCH_APP2,
    VK_BROWSER_BACK, VK_BROWSER_FORWARD, VK_BROWSER_REFRESH, VK_BROWSER_STOP,
    VK_BROWSER_SEARCH, VK_BROWSER_FAVORITES, VK_BROWSER_HOME,
    VK_SLEEP, VK_APPS, VK_SNAPSHOT, VK_PAUSE,
    VK_CONVERT, VK_NONCONVERT, VK_KANA, VK_KANJI, VK_IME_ON, VK_IME_OFF, VK_PROCESSKEY,
    VK_OEM_ATTN, VK_OEM_FINISH, VK_OEM_COPY, VK_OEM_AUTO, VK_OEM_ENLW, VK_OEM_BACKTAB,
    VK_DBE_ALPHANUMERIC, VK_DBE_KATAKANA, VK_DBE_HIRAGANA, VK_DBE_SBCSCHAR, VK_DBE_DBCSCHAR,
    VK_DBE_ROMAN, VK_DBE_NOROMAN, VK_DBE_ENTERWORDREGISTERMODE, VK_DBE_ENTERIMECONFIGMODE,
    VK_DBE_FLUSHSTRING, VK_DBE_CODEINPUT, VK_DBE_NOCODEINPUT, VK_DBE_DETERMINESTRING,
    VK_DBE_ENTERDLGCONVERSIONMODE,
};

constexpr UINT kModifierKeys[] = {
    VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU,
    VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL,
};

bool In(std::span<const UINT> keys, UINT vk) { return std::find(keys.begin(), keys.end(), vk) != keys.end(); }

}  // namespace

KeyDown ReadKeyDown(WPARAM wParam, LPARAM lParam) {
  using Place = KeyDown::Place;
  const auto vk = static_cast<UINT>(wParam);
  const auto flags = static_cast<std::uint32_t>(lParam);
  const std::uint32_t scan = (flags >> 16) & 0xFFU;
  const bool extended = ((flags >> 24) & 1U) != 0;
  KeyDown down;
  down.alt = ((flags >> 29) & 1U) != 0;
  down.repeat = ((flags >> 30) & 1U) != 0;
  down.ctrl = GetKeyState(VK_CONTROL) < 0;
  down.shift = GetKeyState(VK_SHIFT) < 0;

  // First, so that a key an input method took (VK_PROCESSKEY) is never read by its scan code.
  if (In(kComputerKeys, vk)) {
    down.place = Place::Computer;
    return down;
  }
  // The keypad's keys by their scan codes (0x47 to 0x52, without the extended bit).
  constexpr std::string_view kKeypad = "789-456+1230";
  if (!extended && scan >= 0x47 && scan <= 0x52) {
    const char c = kKeypad[scan - 0x47];
    if (c >= '0' && c <= '9') {
      down.place = Place::KeypadDigit;
      down.character = c;
      return down;
    }
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    down.place = Place::KeypadDigit;
    down.character = static_cast<char>('0' + (vk - VK_NUMPAD0));
    return down;
  }
  if (In(kModifierKeys, vk)) {
    down.place = Place::Modifier;
    return down;
  }
  switch (vk) {
    case VK_RIGHT:
      down.place = Place::Right;
      return down;
    case VK_LEFT:
      down.place = Place::Left;
      return down;
    case VK_UP:
      down.place = Place::Up;
      return down;
    case VK_DOWN:
      down.place = Place::Down;
      return down;
    case VK_RETURN:
      down.place = Place::Enter;
      return down;
    case VK_F11:
      down.place = Place::F11;
      return down;
    case VK_MULTIPLY:  // the keypad's operators give no character of the main block
    case VK_ADD:
    case VK_SEPARATOR:
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_DIVIDE:
      down.place = Place::Other;
      return down;
    default:
      break;
  }
  // Digits and letters by their virtual keys, which follow the layout; other keys by the
  // character the layout gives them without Shift (the high bit marks a dead key).
  UINT character = 0;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    character = vk;
  } else {
    character = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR);
  }
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  if (character >= 0x20 && character <= 0x7e) {
    down.place = Place::Character;
    down.character = static_cast<char>(character);
  } else {
    down.place = Place::Other;
  }
  return down;
}

}  // namespace gaikaku
