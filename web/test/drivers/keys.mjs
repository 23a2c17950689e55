// Keys named by KeyboardEvent.code, as each way of driving a browser spells them.

// WebDriver's key values (Firefox over BiDi, WebKit over classic WebDriver). A code that is not
// here and not a letter or digit cannot be typed through WebDriver.
const webDriverKeys = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE006', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
  Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D',
};
for (let i = 0; i <= 9; i++) webDriverKeys[`Numpad${i}`] = String.fromCharCode(0xe01a + i);
for (let i = 1; i <= 12; i++) webDriverKeys[`F${i}`] = String.fromCharCode(0xe030 + i);

// What a keypad key types with NumLock off: its key, its Windows key code, and the WebDriver value
// of that keypad key (WebDriver has none for the middle key, "Clear").
export const numLockOff = {
  Numpad1: { key: 'End', keyCode: 35, webDriver: '\uE056' },
  Numpad2: { key: 'ArrowDown', keyCode: 40, webDriver: '\uE05B' },
  Numpad3: { key: 'PageDown', keyCode: 34, webDriver: '\uE055' },
  Numpad4: { key: 'ArrowLeft', keyCode: 37, webDriver: '\uE058' },
  Numpad5: { key: 'Clear', keyCode: 12, webDriver: null },
  Numpad6: { key: 'ArrowRight', keyCode: 39, webDriver: '\uE05A' },
  Numpad7: { key: 'Home', keyCode: 36, webDriver: '\uE057' },
  Numpad8: { key: 'ArrowUp', keyCode: 38, webDriver: '\uE059' },
  Numpad9: { key: 'PageUp', keyCode: 33, webDriver: '\uE054' },
};

// The WebDriver value that types `code` (NumLock on unless numLock is false).
export function webDriverKey(code, { numLock = true } = {}) {
  if (!numLock && code in numLockOff) {
    const value = numLockOff[code].webDriver;
    if (!value) throw new Error(`WebDriver cannot type ${code} with NumLock off`);
    return value;
  }
  if (code in webDriverKeys) return webDriverKeys[code];
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1].toLowerCase();
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1];
  throw new Error(`no WebDriver key for ${code}`);
}

// The keypad keys that WebDriver can type with NumLock off.
export const webDriverNumLockOffKeys = Object.keys(numLockOff).filter((code) => numLockOff[code].webDriver);
