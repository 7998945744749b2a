// What the window's key presses and typed text give as PC key codes. Pure
// functions of the SDL key data, so they can be checked without a window.
#pragma once
#include <SDL.h>

#include <cstdint>

struct KeyCodes {
  int Count = 0;  // codes in Codes: 0, 1 or 2 (0 then a scan code)
  uint8_t Codes[2] = {0, 0};
  bool Break = false;        // Ctrl-Break
  bool TextFollows = false;  // the key types a character: take the text input behind it
};

// One key press: its layout's key (sym), its physical position (scancode),
// the modifiers and locks held (mod), and the text that the system typed
// for it, queued right behind it (UTF-8; null or empty for none). The text
// tells what SDL's flags can get wrong: whether Right Alt is AltGr, typing
// a character of its own, and whether Num Lock made the keypad type digits.
KeyCodes TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod,
                      const char* textBehind = nullptr);

// Typed text (UTF-8) as character codes: U+0020..U+007E and U+00A0..U+00FF as
// that byte, everything else dropped. Writes at most `room` codes to `out`
// and returns how many it wrote.
int TextCodes(const char* utf8, uint8_t* out, int room);

// Decodes one UTF-8 character at p and moves past it; -1 for a broken one.
long NextCodePoint(const unsigned char*& p);
