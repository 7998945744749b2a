// Key translation: what the window's key presses and typed text give as PC
// key codes. Pure functions of SDL's key data, tested without a window.
#include "backends/sdl/SdlKeys.h"

#include <SDL.h>

#include "pc/TextScreen.h"

namespace {
constexpr int NoCode = -1;
constexpr int Ext = 0x100;  // a key without a character: 0, then this scan code

// Keys whose codes do not depend on the layout: what they give plain, with
// Shift, with Ctrl and with Alt.
struct KeyRow {
  SDL_Scancode Key;
  int Plain, Shift, Ctrl, Alt;
};
constexpr KeyRow KeyRows[] = {
    {SDL_SCANCODE_UP, Ext | 72, Ext | 72, Ext | 141, Ext | 152},
    {SDL_SCANCODE_DOWN, Ext | 80, Ext | 80, Ext | 145, Ext | 160},
    {SDL_SCANCODE_LEFT, Ext | 75, Ext | 75, Ext | 115, Ext | 155},
    {SDL_SCANCODE_RIGHT, Ext | 77, Ext | 77, Ext | 116, Ext | 157},
    {SDL_SCANCODE_HOME, Ext | 71, Ext | 71, Ext | 119, Ext | 151},
    {SDL_SCANCODE_END, Ext | 79, Ext | 79, Ext | 117, Ext | 159},
    {SDL_SCANCODE_PAGEUP, Ext | 73, Ext | 73, Ext | 132, Ext | 153},
    {SDL_SCANCODE_PAGEDOWN, Ext | 81, Ext | 81, Ext | 118, Ext | 161},
    {SDL_SCANCODE_INSERT, Ext | 82, Ext | 82, Ext | 146, Ext | 162},
    {SDL_SCANCODE_DELETE, Ext | 83, Ext | 83, Ext | 147, Ext | 163},
    {SDL_SCANCODE_F11, Ext | 133, Ext | 135, Ext | 137, Ext | 139},
    {SDL_SCANCODE_F12, Ext | 134, Ext | 136, Ext | 138, Ext | 140},
    {SDL_SCANCODE_RETURN, 13, 13, 10, Ext | 28},
    {SDL_SCANCODE_KP_ENTER, 13, 13, 10, Ext | 166},
    {SDL_SCANCODE_BACKSPACE, 8, 8, 127, Ext | 14},
    {SDL_SCANCODE_TAB, 9, Ext | 15, Ext | 148, Ext | 165},
    {SDL_SCANCODE_ESCAPE, 27, 27, 27, Ext | 1},
};

// The keypad's keys with Num Lock off stand for the grey keys printed on them.
struct KeypadKey {
  SDL_Scancode Key, Stands;
};
constexpr KeypadKey KeypadKeys[] = {
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},      {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},  {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},  {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
    {SDL_SCANCODE_KP_5, SDL_SCANCODE_UNKNOWN},  // prints no key of its own
};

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

bool IsModifierOrLock(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_CAPSLOCK ||
         s == SDL_SCANCODE_NUMLOCKCLEAR || s == SDL_SCANCODE_SCROLLLOCK ||
         s == SDL_SCANCODE_PAUSE || s == SDL_SCANCODE_MODE;
}

bool IsKeypadDigit(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

// Right Alt that types a character of its own (AltGr, as in AltGr-Q for @)
// rather than the key's plain one.
bool RightAltTypes(SDL_Keycode sym, const char* textBehind) {
  if (!textBehind || !*textBehind) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(textBehind);
  long typed = NextCodePoint(p);
  long plain = sym >= 'a' && sym <= 'z' ? sym - 'a' + 'A' : sym;
  return typed != sym && typed != plain;
}

// The letter a key stands for: its layout's letter, else its position's.
int LetterOf(SDL_Keycode sym, SDL_Scancode scancode) {
  if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a');
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A;
  return -1;
}

}  // namespace

long NextCodePoint(const unsigned char*& p) {
  unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || lead >= 0xF8) return -1;
  long cp = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if ((*p & 0xC0) != 0x80) return -1;  // stops before the offending byte
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  constexpr long Least[] = {0, 0x80, 0x800, 0x10000};
  return cp < Least[more] ? -1 : cp;  // overlong forms are broken ones
}

KeyCodes TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod,
                      const char* textBehind) {
  if ((mod & KMOD_RALT) && !(mod & (KMOD_LALT | KMOD_CTRL)) && RightAltTypes(sym, textBehind))
    mod &= ~KMOD_RALT;
  // Whether the keypad types digits is what the system did for this key;
  // SDL's Num Lock flag can be out of step (the lock changed elsewhere).
  if (IsKeypadDigit(scancode) && !(mod & (KMOD_CTRL | KMOD_ALT))) {
    bool digits = textBehind && *textBehind;
    bool numLock = digits != ((mod & KMOD_SHIFT) != 0);
    mod = numLock ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM);
  }
  bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;

  if (ctrl &&
      (scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE || scancode == SDL_SCANCODE_CANCEL ||
       sym == SDLK_CANCEL || scancode == SDL_SCANCODE_SCROLLLOCK)) {
    KeyCodes k;
    k.Break = true;
    return k;
  }
  if (IsModifierOrLock(scancode) || (mod & KMOD_GUI)) return KeyCodes{};

  for (const KeypadKey& pad : KeypadKeys) {
    if (pad.Key != scancode) continue;
    // Shift turns the keypad's digits into its grey keys and back, as on a PC.
    bool digits = ((mod & KMOD_NUM) != 0) != shift;
    if (!ctrl && !alt && digits) return GiveText();
    if (alt || pad.Stands == SDL_SCANCODE_UNKNOWN) return KeyCodes{};  // no Alt-keypad entry
    scancode = pad.Stands;
    shift = false;
    break;
  }

  for (const KeyRow& row : KeyRows)
    if (row.Key == scancode)
      return Give(alt ? row.Alt : ctrl ? row.Ctrl : shift ? row.Shift : row.Plain);

  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    int n = scancode - SDL_SCANCODE_F1;
    return Give(Ext | ((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + n));
  }

  if (!ctrl && !alt) return GiveText();

  int letter = LetterOf(sym, scancode);
  if (letter >= 0) return Give(alt ? Ext | LetterScanCodes[letter] : letter + 1);

  // The digit row by position (SDL counts it 1..9, 0 like the PC).
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    if (alt) return Give(Ext | (120 + (scancode - SDL_SCANCODE_1)));
    if (scancode == SDL_SCANCODE_2) return Give(Ext | 3);
    if (scancode == SDL_SCANCODE_6) return Give(30);
    return KeyCodes{};
  }

  switch (scancode) {
    case SDL_SCANCODE_MINUS:
      return Give(alt ? Ext | 130 : 31);
    case SDL_SCANCODE_EQUALS:
      return Give(alt ? Ext | 131 : NoCode);
    case SDL_SCANCODE_SPACE:
      return Give(32);
    case SDL_SCANCODE_LEFTBRACKET:
      return Give(alt ? Ext | 26 : 27);
    case SDL_SCANCODE_BACKSLASH:
      return Give(alt ? NoCode : 28);
    case SDL_SCANCODE_RIGHTBRACKET:
      return Give(alt ? NoCode : 29);
    default:
      return KeyCodes{};
  }
}

int TextCodes(const char* utf8, uint8_t* out, int room) {
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p && n < room) {
    long cp = NextCodePoint(p);
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
      out[n++] = static_cast<uint8_t>(cp);
  }
  return n;
}
