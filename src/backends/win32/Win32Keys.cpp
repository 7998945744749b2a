// SPDX-License-Identifier: MIT
// Key translation: the system's virtual keys mapped onto the PC's keys,
// whose codes the one PC key table gives.
#include "backends/win32/Win32Keys.h"

#include <windows.h>

#include "pc/PcKeys.h"

namespace {
// The system's virtual keys of the keys the PC key table names. The digit
// row and the marks beside it go by their position (set 1 scan codes), the
// letters by the layout's letter.
struct NamedKey {
  unsigned Key;
  PcKey Pc;
};
constexpr NamedKey NamedKeys[] = {
    {VK_UP, PcKey::Up},
    {VK_DOWN, PcKey::Down},
    {VK_LEFT, PcKey::Left},
    {VK_RIGHT, PcKey::Right},
    {VK_HOME, PcKey::Home},
    {VK_END, PcKey::End},
    {VK_PRIOR, PcKey::PageUp},
    {VK_NEXT, PcKey::PageDown},
    {VK_INSERT, PcKey::Insert},
    {VK_DELETE, PcKey::Delete},
    {VK_F11, PcKey::F11},
    {VK_F12, PcKey::F12},
    {VK_BACK, PcKey::Backspace},
    {VK_TAB, PcKey::Tab},
    {VK_ESCAPE, PcKey::Escape},
    {VK_NUMPAD0, PcKey::Keypad0},
    {VK_DECIMAL, PcKey::KeypadDecimal},
};

// With Num Lock off (or Shift turning it) the keypad gives the grey keys'
// virtual keys without the extended flag: the keypad's keys all the same.
constexpr NamedKey KeypadAsGrey[] = {
    {VK_INSERT, PcKey::Keypad0}, {VK_END, PcKey::Keypad1},          {VK_DOWN, PcKey::Keypad2},
    {VK_NEXT, PcKey::Keypad3},   {VK_LEFT, PcKey::Keypad4},         {VK_CLEAR, PcKey::Keypad5},
    {VK_RIGHT, PcKey::Keypad6},  {VK_HOME, PcKey::Keypad7},         {VK_UP, PcKey::Keypad8},
    {VK_PRIOR, PcKey::Keypad9},  {VK_DELETE, PcKey::KeypadDecimal},
};

// Positions of the main block (set 1 scan codes).
constexpr unsigned DigitOne = 0x02, DigitZero = 0x0B;
constexpr NamedKey Marks[] = {
    {0x0C, PcKey::Minus},        {0x0D, PcKey::Equals},    {0x1A, PcKey::LeftBracket},
    {0x1B, PcKey::RightBracket}, {0x2B, PcKey::Backslash}, {0x39, PcKey::Space},
};

PcKey Offset(PcKey first, unsigned n) {
  return static_cast<PcKey>(static_cast<unsigned>(first) + n);
}

// The PC key of a press, and whether the keypad typed its digit.
PcKey PcKeyOf(const KeyPress& key, bool& keypadDigits) {
  unsigned vk = key.VirtualKey;
  keypadDigits = (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_DECIMAL;
  if (vk >= VK_NUMPAD1 && vk <= VK_NUMPAD9) return Offset(PcKey::Keypad1, vk - VK_NUMPAD1);
  if (!key.Extended)
    for (const NamedKey& n : KeypadAsGrey)
      if (n.Key == vk) return n.Pc;
  if (vk == VK_RETURN) return key.Extended ? PcKey::KeypadEnter : PcKey::Enter;
  if (vk >= VK_F1 && vk <= VK_F10) return Offset(PcKey::F1, vk - VK_F1);
  for (const NamedKey& n : NamedKeys)
    if (n.Key == vk) return n.Pc;
  if (key.ScanCode >= DigitOne && key.ScanCode <= DigitZero)
    return Offset(PcKey::Digit1, key.ScanCode - DigitOne);
  for (const NamedKey& n : Marks)
    if (n.Key == key.ScanCode) return n.Pc;
  return PcKey::Other;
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

  PcKeyPress press;
  press.Key = PcKeyOf(key, press.KeypadDigits);
  press.Letter = vk >= 'A' && vk <= 'Z' ? static_cast<int>(vk - 'A') : -1;
  press.Shift = shift;
  press.Ctrl = ctrl;
  press.Alt = alt;
  PcKeyCodes pc = TranslatePcKey(press);
  if (pc.Types) return GiveText();
  KeyCodes k;
  k.Count = pc.Count;
  k.Codes[0] = pc.Codes[0];
  k.Codes[1] = pc.Codes[1];
  return k;
}

int TypedCode(unsigned c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  return -1;
}
