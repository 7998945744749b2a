// SPDX-License-Identifier: MIT
// Key translation: virtual keys as PC key codes. The keys whose codes do
// not depend on the layout by virtual key, the digit row and the marks
// beside it by their position, the letters by the layout's letter.
#include "backends/win32/Win32Keys.h"

#include <windows.h>

#include "pc/TextScreen.h"

namespace {
constexpr int NoCode = -1;
constexpr int Ext = 0x100;  // a key without a character: 0, then this scan code

struct KeyRow {
  unsigned Key;
  int Plain, Shift, Ctrl, Alt;
};
constexpr KeyRow KeyRows[] = {
    {VK_UP, Ext | 72, Ext | 72, Ext | 141, Ext | 152},
    {VK_DOWN, Ext | 80, Ext | 80, Ext | 145, Ext | 160},
    {VK_LEFT, Ext | 75, Ext | 75, Ext | 115, Ext | 155},
    {VK_RIGHT, Ext | 77, Ext | 77, Ext | 116, Ext | 157},
    {VK_HOME, Ext | 71, Ext | 71, Ext | 119, Ext | 151},
    {VK_END, Ext | 79, Ext | 79, Ext | 117, Ext | 159},
    {VK_PRIOR, Ext | 73, Ext | 73, Ext | 132, Ext | 153},
    {VK_NEXT, Ext | 81, Ext | 81, Ext | 118, Ext | 161},
    {VK_INSERT, Ext | 82, Ext | 82, Ext | 146, Ext | 162},
    {VK_DELETE, Ext | 83, Ext | 83, Ext | 147, Ext | 163},
    {VK_F11, Ext | 133, Ext | 135, Ext | 137, Ext | 139},
    {VK_F12, Ext | 134, Ext | 136, Ext | 138, Ext | 140},
    {VK_BACK, 8, 8, 127, Ext | 14},
    {VK_TAB, 9, Ext | 15, Ext | 148, Ext | 165},
    {VK_ESCAPE, 27, 27, 27, Ext | 1},
};

// The keypad's digits with Num Lock on stand, with Ctrl, for the grey keys
// printed on them. (With Num Lock off the system gives those keys itself.)
struct KeypadKey {
  unsigned Key, Stands;
};
constexpr KeypadKey KeypadKeys[] = {
    {VK_NUMPAD8, VK_UP},     {VK_NUMPAD2, VK_DOWN}, {VK_NUMPAD4, VK_LEFT},
    {VK_NUMPAD6, VK_RIGHT},  {VK_NUMPAD7, VK_HOME}, {VK_NUMPAD1, VK_END},
    {VK_NUMPAD9, VK_PRIOR},  {VK_NUMPAD3, VK_NEXT}, {VK_NUMPAD0, VK_INSERT},
    {VK_DECIMAL, VK_DELETE}, {VK_NUMPAD5, 0},  // prints no key of its own
};

// Positions of the main block (set 1 scan codes).
constexpr unsigned DigitOne = 0x02, DigitZero = 0x0B, Minus = 0x0C, Equals = 0x0D,
                   LeftBracket = 0x1A, RightBracket = 0x1B, Backslash = 0x2B, Space = 0x39;

KeyCodes Give(int value) {
  KeyCodes k;
  if (value == NoCode) return k;
  if (value & Ext) {
    k.Count = 2;
    k.Codes[1] = static_cast<uint8_t>(value & 0xFF);
  } else {
    k.Count = 1;
    k.Codes[0] = static_cast<uint8_t>(value);
  }
  return k;
}

KeyCodes GiveText() {
  KeyCodes k;
  k.TextFollows = true;
  return k;
}

bool IsModifierOrLock(unsigned vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_PAUSE:
    case VK_PROCESSKEY:
    case 0:
    case 0xFF:
      return true;
    default:
      return false;
  }
}

// The grey keys' virtual keys, which the keypad also gives with Num Lock
// off (then without the extended flag).
bool IsGreyKey(unsigned vk) {
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool IsFullscreenKey(const KeyPress& key) {
  if (key.VirtualKey == VK_F11) return true;
  return key.VirtualKey == VK_RETURN && key.Alt && !key.Ctrl;
}

KeyCodes TranslateKeyPress(const KeyPress& key) {
  unsigned vk = key.VirtualKey;
  bool shift = key.Shift, ctrl = key.Ctrl, alt = key.Alt;
  // AltGr typing a character of its own (AltGr+Q for @) is no Ctrl or Alt.
  if (key.RightAltAndLeftCtrl && key.TypesText) ctrl = alt = false;

  if (ctrl && (vk == VK_CANCEL || vk == VK_PAUSE || vk == VK_SCROLL)) {
    KeyCodes k;
    k.Break = true;
    return k;
  }
  if (IsModifierOrLock(vk) || key.Win) return KeyCodes{};

  // The keypad with Num Lock off: its keys as the grey ones, but no Alt
  // entry of codes and nothing for its 5.
  if (!key.Extended && (IsGreyKey(vk) || vk == VK_CLEAR)) {
    if (alt || vk == VK_CLEAR) return KeyCodes{};
  }
  for (const KeypadKey& pad : KeypadKeys) {
    if (pad.Key != vk) continue;
    if (!ctrl && !alt) return GiveText();
    if (alt || pad.Stands == 0) return KeyCodes{};
    vk = pad.Stands;
    shift = false;
    break;
  }
  if (vk == VK_RETURN) {
    if (alt) return Give(Ext | (key.Extended ? 166 : 28));
    return Give(ctrl ? 10 : 13);
  }
  for (const KeyRow& row : KeyRows)
    if (row.Key == vk) return Give(alt ? row.Alt : ctrl ? row.Ctrl : shift ? row.Shift : row.Plain);

  if (vk >= VK_F1 && vk <= VK_F10) {
    int n = static_cast<int>(vk - VK_F1);
    return Give(Ext | ((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + n));
  }

  if (!ctrl && !alt) return GiveText();

  if (vk >= 'A' && vk <= 'Z') {
    int letter = static_cast<int>(vk - 'A');
    return Give(alt ? Ext | LetterScanCodes[letter] : letter + 1);
  }

  unsigned at = key.ScanCode;
  if (at >= DigitOne && at <= DigitZero) {
    if (alt) return Give(Ext | (120 + static_cast<int>(at - DigitOne)));
    if (at == DigitOne + 1) return Give(Ext | 3);  // Ctrl+2
    if (at == DigitOne + 5) return Give(30);       // Ctrl+6
    return KeyCodes{};
  }
  switch (at) {
    case Minus:
      return Give(alt ? Ext | 130 : 31);
    case Equals:
      return Give(alt ? Ext | 131 : NoCode);
    case Space:
      return Give(32);
    case LeftBracket:
      return Give(alt ? Ext | 26 : 27);
    case Backslash:
      return Give(alt ? NoCode : 28);
    case RightBracket:
      return Give(alt ? NoCode : 29);
    default:
      return KeyCodes{};
  }
}

int TypedCode(unsigned c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  return -1;
}
