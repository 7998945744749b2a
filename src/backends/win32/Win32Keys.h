// SPDX-License-Identifier: MIT
// What the window's key presses give as PC key codes on this system: pure
// functions of the virtual key, its scan code and the modifiers, checked
// without a window. Typed characters come as WM_CHAR and go through
// TypedCode.
#pragma once
#include <cstdint>

struct KeyPress {
  unsigned VirtualKey = 0;
  unsigned ScanCode = 0;  // the key's position (lParam bits 16..23)
  bool Extended = false;  // the grey keys beside the keypad, the keypad's Enter
  bool Shift = false, Ctrl = false, Alt = false;
  bool RightAltAndLeftCtrl = false;  // AltGr, as the system reports it
  bool TypesText = false;            // the layout types a character for it now
  bool NumLock = false;
  bool Win = false;  // a Windows key held
};

struct KeyCodes {
  int Count = 0;  // codes in Codes: 0, 1 or 2 (0 then a scan code)
  uint8_t Codes[2] = {0, 0};
  bool Break = false;        // Ctrl+Break
  bool TextFollows = false;  // the key types a character: take the WM_CHAR it makes
};

KeyCodes TranslateKeyPress(const KeyPress& key);

// F11, and Alt+Enter without Ctrl: the window's fullscreen, never the program's.
bool IsFullscreenKey(const KeyPress& key);

// A typed UTF-16 unit as a character code: U+0020..U+007E and
// U+00A0..U+00FF as that byte; -1 for anything else.
int TypedCode(unsigned wideChar);
