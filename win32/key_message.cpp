// Reading a Windows key message: virtual keys and scan codes to the places the key decision knows.
#include "win32/key_message.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace gaikaku {

namespace {

using Place = KeyDown::Place;

// Keys of the computer rather than the lesson: sound, media, the browser and launch keys,
// sleep, the application-menu key, Print Screen, Pause, and the input method's keys
// (半角/全角, 変換, 無変換, カタカナ/ひらがな, 漢字, かな and the keys of its modes).
bool IsComputerKey(std::uint32_t key) {
  constexpr std::uint32_t kSingles[] = {vk::kSleep, vk::kApps, vk::kSnapshot, vk::kPause,
                                        vk::kConvert, vk::kNonConvert, vk::kKana, vk::kKanji,
                                        vk::kImeOn, vk::kImeOff, vk::kProcessKey};
  return (key >= vk::kBrowserBack && key <= vk::kLaunchApp2) ||
         (key >= vk::kOemAttn && key <= vk::kDbeEnterDlgConversionMode) ||
         std::find(std::begin(kSingles), std::end(kSingles), key) != std::end(kSingles);
}

constexpr std::uint32_t kModifierKeys[] = {
    vk::kShift, vk::kLShift, vk::kRShift, vk::kControl, vk::kLControl, vk::kRControl, vk::kMenu,
    vk::kLMenu, vk::kRMenu, vk::kLWin, vk::kRWin, vk::kCapital, vk::kNumLock, vk::kScroll,
};

bool In(std::span<const std::uint32_t> keys, std::uint32_t key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The keys at the scan codes of set 1 (a PC keyboard's, US and Japanese alike) without the
// extended bit: the letters where they stand on both layouts, the main row, the keypad (by its
// digits, whatever NumLock says), the modifiers and the Japanese keyboard's input-method keys.
// Keys whose meaning the layout changes (=, ^, [, ], ;, :, @, \, ¥ ...) are left out (0).
constexpr std::array<std::uint32_t, 0x80> kScanCodeKeys = [] {
  std::array<std::uint32_t, 0x80> keys{};
  keys[0x01] = vk::kEscape;
  for (std::uint32_t i = 0; i < 9; ++i) keys[0x02 + i] = '1' + i;
  keys[0x0B] = '0';
  keys[0x0C] = vk::kOemMinus;
  keys[0x0E] = vk::kBack;
  keys[0x0F] = vk::kTab;
  constexpr std::string_view kTop = "QWERTYUIOP", kMiddle = "ASDFGHJKL", kBottom = "ZXCVBNM";
  for (std::size_t i = 0; i < kTop.size(); ++i) keys[0x10 + i] = static_cast<std::uint8_t>(kTop[i]);
  for (std::size_t i = 0; i < kMiddle.size(); ++i) keys[0x1E + i] = static_cast<std::uint8_t>(kMiddle[i]);
  for (std::size_t i = 0; i < kBottom.size(); ++i) keys[0x2C + i] = static_cast<std::uint8_t>(kBottom[i]);
  keys[0x1C] = vk::kReturn;
  keys[0x1D] = vk::kLControl;
  keys[0x29] = vk::kKanji;  // 半角/全角 on a Japanese keyboard
  keys[0x2A] = vk::kLShift;
  keys[0x36] = vk::kRShift;
  keys[0x37] = vk::kMultiply;
  keys[0x38] = vk::kLMenu;
  keys[0x39] = vk::kSpace;
  keys[0x3A] = vk::kCapital;  // 英数 on a Japanese keyboard
  for (std::uint32_t i = 0; i < 10; ++i) keys[0x3B + i] = vk::kF1 + i;
  keys[0x45] = vk::kNumLock;
  keys[0x46] = vk::kScroll;
  constexpr std::uint32_t kKeypad[] = {7, 8, 9, vk::kSubtract, 4, 5, 6, vk::kAdd, 1, 2, 3, 0};
  for (std::size_t i = 0; i < std::size(kKeypad); ++i) {
    keys[0x47 + i] = kKeypad[i] <= 9 ? vk::kNumpad0 + kKeypad[i] : kKeypad[i];
  }
  keys[0x53] = vk::kDecimal;
  keys[0x57] = vk::kF11;
  keys[0x58] = vk::kF12;
  keys[0x70] = vk::kKana;        // カタカナ/ひらがな
  keys[0x79] = vk::kConvert;     // 変換
  keys[0x7B] = vk::kNonConvert;  // 無変換
  return keys;
}();

// With the extended bit: the cursor block and the keys beside the main block.
std::uint32_t ExtendedScanCodeKey(std::uint32_t scan) {
  switch (scan) {
    case 0x1C: return vk::kReturn;  // the keypad's Enter
    case 0x1D: return vk::kRControl;
    case 0x35: return vk::kDivide;
    case 0x38: return vk::kRMenu;
    case 0x47: return vk::kHome;
    case 0x48: return vk::kUp;
    case 0x49: return vk::kPrior;
    case 0x4B: return vk::kLeft;
    case 0x4D: return vk::kRight;
    case 0x4F: return vk::kEnd;
    case 0x50: return vk::kDown;
    case 0x51: return vk::kNext;
    case 0x52: return vk::kInsert;
    case 0x53: return vk::kDelete;
    case 0x5B: return vk::kLWin;
    case 0x5C: return vk::kRWin;
    case 0x5D: return vk::kApps;
    default: return 0;
  }
}

}  // namespace

std::uint32_t PhysicalVirtualKey(std::uint32_t virtualKey, std::uint32_t flags) {
  if (virtualKey != vk::kProcessKey) return virtualKey;
  const std::uint32_t scan = (flags >> 16) & 0xFFU;
  if (((flags >> 24) & 1U) != 0) return ExtendedScanCodeKey(scan);
  return scan < kScanCodeKeys.size() ? kScanCodeKeys[scan] : 0;
}

KeyDown ReadKeyMessage(const KeyMessage& message, LayoutCharacter layout) {
  const std::uint32_t flags = message.flags;
  const std::uint32_t scan = (flags >> 16) & 0xFFU;
  const bool extended = ((flags >> 24) & 1U) != 0;
  KeyDown down;
  down.alt = ((flags >> 29) & 1U) != 0;
  down.repeat = ((flags >> 30) & 1U) != 0;
  down.ctrl = message.ctrl;
  down.shift = message.shift;

  // A key an input method took is read as the key under it; one whose scan code names no key
  // known here stays a key of the computer (it takes no step).
  const std::uint32_t key = PhysicalVirtualKey(message.virtualKey, flags);
  if (key == 0 || IsComputerKey(key)) {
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
  if (key >= vk::kNumpad0 && key <= vk::kNumpad9) {
    down.place = Place::KeypadDigit;
    down.character = static_cast<char>('0' + (key - vk::kNumpad0));
    return down;
  }
  if (In(kModifierKeys, key)) {
    down.place = Place::Modifier;
    return down;
  }
  switch (key) {
    case vk::kRight: down.place = Place::Right; return down;
    case vk::kLeft: down.place = Place::Left; return down;
    case vk::kUp: down.place = Place::Up; return down;
    case vk::kDown: down.place = Place::Down; return down;
    case vk::kReturn: down.place = Place::Enter; return down;
    case vk::kF11: down.place = Place::F11; return down;
    case vk::kHome: down.place = Place::Home; return down;  // the keypad's 7 is told by its scan code above
    case vk::kMultiply:  // the keypad's operators give no character of the main block
    case vk::kAdd:
    case vk::kSeparator:
    case vk::kSubtract:
    case vk::kDecimal:
    case vk::kDivide:
      down.place = Place::Other;
      return down;
    default:
      break;
  }
  // Digits and letters by their virtual keys, which follow the layout; other keys by the
  // character the layout gives them without Shift (the high bit marks a dead key).
  std::uint32_t character = 0;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    character = key;
  } else {
    character = layout(key);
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
