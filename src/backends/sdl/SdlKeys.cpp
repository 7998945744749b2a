// Key translation: what the window's key presses and typed text give as PC
// key codes. Pure functions of SDL's key data, tested without a window.
#include "backends/sdl/SdlKeys.h"

#include <SDL.h>

#include "pc/PcKeys.h"

namespace {
// SDL's places of the keys the PC key table names.
struct NamedKey {
  SDL_Scancode Scan;
  PcKey Key;
};
constexpr NamedKey NamedKeys[] = {
    {SDL_SCANCODE_UP, PcKey::Up},
    {SDL_SCANCODE_DOWN, PcKey::Down},
    {SDL_SCANCODE_LEFT, PcKey::Left},
    {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_END, PcKey::End},
    {SDL_SCANCODE_PAGEUP, PcKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
    {SDL_SCANCODE_INSERT, PcKey::Insert},
    {SDL_SCANCODE_DELETE, PcKey::Delete},
    {SDL_SCANCODE_F11, PcKey::F11},
    {SDL_SCANCODE_F12, PcKey::F12},
    {SDL_SCANCODE_RETURN, PcKey::Enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::KeypadEnter},
    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace},
    {SDL_SCANCODE_TAB, PcKey::Tab},
    {SDL_SCANCODE_ESCAPE, PcKey::Escape},
    {SDL_SCANCODE_KP_0, PcKey::Keypad0},
    {SDL_SCANCODE_KP_PERIOD, PcKey::KeypadDecimal},
    {SDL_SCANCODE_MINUS, PcKey::Minus},
    {SDL_SCANCODE_EQUALS, PcKey::Equals},
    {SDL_SCANCODE_SPACE, PcKey::Space},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::LeftBracket},
    {SDL_SCANCODE_BACKSLASH, PcKey::Backslash},
    {SDL_SCANCODE_RIGHTBRACKET, PcKey::RightBracket},
};

PcKey Offset(PcKey first, int n) {
  return static_cast<PcKey>(static_cast<int>(first) + n);
}

// The PC key at an SDL place. SDL counts F1..F10, the keypad's 1..9 and the
// digit row's 1..9, 0 in the PC's order.
PcKey PcKeyAt(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return Offset(PcKey::F1, s - SDL_SCANCODE_F1);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return Offset(PcKey::Keypad1, s - SDL_SCANCODE_KP_1);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return Offset(PcKey::Digit1, s - SDL_SCANCODE_1);
  for (const NamedKey& n : NamedKeys)
    if (n.Scan == s) return n.Key;
  return PcKey::Other;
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

  // Shift turns the keypad's digits into its grey keys and back, as on a PC.
  bool keypadDigits = ((mod & KMOD_NUM) != 0) != shift;
  PcKeyCodes pc =
      TranslatePcKey({PcKeyAt(scancode), LetterOf(sym, scancode), shift, ctrl, alt, keypadDigits});
  if (pc.Types) return GiveText();
  return {pc.Count, {pc.Codes[0], pc.Codes[1]}};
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
