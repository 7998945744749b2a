// The PC's keys and the codes each gives, once for every backend: a backend
// names the physical key in its own system's terms, maps it onto a PcKey,
// and the table here says what the PC's keyboard gives for it plain, with
// Shift, with Ctrl and with Alt.
#pragma once
#include <cstdint>

// The PC scan codes of the letter keys a..z, which Alt with a letter gives.
constexpr uint8_t LetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The physical keys whose codes the table knows, by the PC's names for
// them. Other types its character and has no code with Ctrl or Alt beyond
// the letter the layout gives it.
enum class PcKey : uint8_t {
  Other,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Enter,
  KeypadEnter,
  Backspace,
  Tab,
  Escape,
  // The keypad's digit keys: their digit with Num Lock, else the grey key
  // printed on them (5 prints none).
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadDecimal,
  // The digit row, counted as the PC does: 1..9, then 0.
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Digit0,
  Minus,
  Equals,
  Space,
  LeftBracket,
  Backslash,
  RightBracket,
};

// One press of a key already known to be no modifier, lock or break.
struct PcKeyPress {
  PcKey Key = PcKey::Other;
  int Letter = -1;  // the letter (0..25 for a..z) the key stands for, else -1
  bool Shift = false, Ctrl = false, Alt = false;
  bool KeypadDigits = false;  // Num Lock (turned by Shift) makes the keypad type digits
};

struct PcKeyCodes {
  int Count = 0;  // codes in Codes: 0, 1 or 2 (0 then a scan code)
  uint8_t Codes[2] = {0, 0};
  bool Types = false;  // the key types its character: the backend's text gives it
};

PcKeyCodes TranslatePcKey(PcKeyPress press);
