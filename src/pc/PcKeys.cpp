// The PC key table: what each key gives plain, with Shift, Ctrl and Alt.
#include "pc/PcKeys.h"

namespace {
constexpr int NoCode = -1;
constexpr int Ext = 0x100;  // a key without a character: 0, then this scan code

// Keys whose codes do not depend on the layout: what they give plain, with
// Shift, with Ctrl and with Alt.
struct KeyRow {
  PcKey Key;
  int Plain, Shift, Ctrl, Alt;
};
constexpr KeyRow KeyRows[] = {
    {PcKey::Up, Ext | 72, Ext | 72, Ext | 141, Ext | 152},
    {PcKey::Down, Ext | 80, Ext | 80, Ext | 145, Ext | 160},
    {PcKey::Left, Ext | 75, Ext | 75, Ext | 115, Ext | 155},
    {PcKey::Right, Ext | 77, Ext | 77, Ext | 116, Ext | 157},
    {PcKey::Home, Ext | 71, Ext | 71, Ext | 119, Ext | 151},
    {PcKey::End, Ext | 79, Ext | 79, Ext | 117, Ext | 159},
    {PcKey::PageUp, Ext | 73, Ext | 73, Ext | 132, Ext | 153},
    {PcKey::PageDown, Ext | 81, Ext | 81, Ext | 118, Ext | 161},
    {PcKey::Insert, Ext | 82, Ext | 82, Ext | 146, Ext | 162},
    {PcKey::Delete, Ext | 83, Ext | 83, Ext | 147, Ext | 163},
    {PcKey::F11, Ext | 133, Ext | 135, Ext | 137, Ext | 139},
    {PcKey::F12, Ext | 134, Ext | 136, Ext | 138, Ext | 140},
    {PcKey::Enter, 13, 13, 10, Ext | 28},
    {PcKey::KeypadEnter, 13, 13, 10, Ext | 166},
    {PcKey::Backspace, 8, 8, 127, Ext | 14},
    {PcKey::Tab, 9, Ext | 15, Ext | 148, Ext | 165},
    {PcKey::Escape, 27, 27, 27, Ext | 1},
};

// The keypad's keys with Num Lock off stand for the grey keys printed on them.
struct KeypadKey {
  PcKey Key, Stands;
};
constexpr KeypadKey KeypadKeys[] = {
    {PcKey::Keypad8, PcKey::Up},     {PcKey::Keypad2, PcKey::Down},
    {PcKey::Keypad4, PcKey::Left},   {PcKey::Keypad6, PcKey::Right},
    {PcKey::Keypad7, PcKey::Home},   {PcKey::Keypad1, PcKey::End},
    {PcKey::Keypad9, PcKey::PageUp}, {PcKey::Keypad3, PcKey::PageDown},
    {PcKey::Keypad0, PcKey::Insert}, {PcKey::KeypadDecimal, PcKey::Delete},
    {PcKey::Keypad5, PcKey::Other},  // prints no key of its own
};

PcKeyCodes Give(int value) {
  PcKeyCodes k;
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

PcKeyCodes GiveText() {
  PcKeyCodes k;
  k.Types = true;
  return k;
}

int Index(PcKey key, PcKey first) {
  return static_cast<int>(key) - static_cast<int>(first);
}
}  // namespace

PcKeyCodes TranslatePcKey(PcKeyPress press) {
  PcKey key = press.Key;
  bool shift = press.Shift, ctrl = press.Ctrl, alt = press.Alt;

  for (const KeypadKey& pad : KeypadKeys) {
    if (pad.Key != key) continue;
    if (!ctrl && !alt && press.KeypadDigits) return GiveText();
    if (alt || pad.Stands == PcKey::Other) return PcKeyCodes{};  // no Alt-keypad entry
    key = pad.Stands;
    shift = false;
    break;
  }

  for (const KeyRow& row : KeyRows)
    if (row.Key == key)
      return Give(alt ? row.Alt : ctrl ? row.Ctrl : shift ? row.Shift : row.Plain);

  if (key >= PcKey::F1 && key <= PcKey::F10)
    return Give(Ext | ((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + Index(key, PcKey::F1)));

  if (!ctrl && !alt) return GiveText();

  if (press.Letter >= 0 && press.Letter < 26)
    return Give(alt ? Ext | LetterScanCodes[press.Letter] : press.Letter + 1);

  if (key >= PcKey::Digit1 && key <= PcKey::Digit0) {
    int digit = Index(key, PcKey::Digit1);
    if (alt) return Give(Ext | (120 + digit));
    if (key == PcKey::Digit2) return Give(Ext | 3);  // Ctrl-2 gives NUL
    if (key == PcKey::Digit6) return Give(30);
    return PcKeyCodes{};
  }

  switch (key) {
    case PcKey::Minus:
      return Give(alt ? Ext | 130 : 31);
    case PcKey::Equals:
      return Give(alt ? Ext | 131 : NoCode);
    case PcKey::Space:
      return Give(32);
    case PcKey::LeftBracket:
      return Give(alt ? Ext | 26 : 27);
    case PcKey::Backslash:
      return Give(alt ? NoCode : 28);
    case PcKey::RightBracket:
      return Give(alt ? NoCode : 29);
    default:
      return PcKeyCodes{};
  }
}
