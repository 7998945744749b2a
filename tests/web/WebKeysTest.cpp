// The page's key translation held to the window's: every key the window
// knows, with each mix of Shift, Ctrl and Alt and each state of Caps Lock
// and Num Lock, gives the same PC key codes from the browser's KeyboardEvent
// as from SDL's key press and the text typed behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/SdlKeys.h"
#include "backends/web/WebKeys.h"

namespace {
// One physical key on a US layout, as both sides see it.
struct PhysicalKey {
  std::string Code;            // KeyboardEvent.code
  SDL_Scancode Scan;           // SDL's place
  SDL_Keycode Sym;             // SDL's layout key
  std::string Plain, Shifted;  // KeyboardEvent.key without and with Shift (or the lock)
  bool Letter = false;         // Caps Lock acts on it
  bool Keypad = false;         // Plain is its digit, Shifted its key without Num Lock
};

std::vector<PhysicalKey> Keys() {
  std::vector<PhysicalKey> keys;
  for (int i = 0; i < 26; ++i) {
    std::string lower(1, static_cast<char>('a' + i)), upper(1, static_cast<char>('A' + i));
    keys.push_back({"Key" + upper, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i),
                    static_cast<SDL_Keycode>('a' + i), lower, upper, true});
  }
  const char* shiftedDigits = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    char digit = static_cast<char>(i == 9 ? '0' : '1' + i);
    keys.push_back({std::string("Digit") + digit, static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i),
                    static_cast<SDL_Keycode>(digit), std::string(1, digit),
                    std::string(1, shiftedDigits[i])});
  }
  struct Sign {
    const char* Code;
    SDL_Scancode Scan;
    char Plain, Shifted;
  };
  const Sign signs[] = {
      {"Minus", SDL_SCANCODE_MINUS, '-', '_'},
      {"Equal", SDL_SCANCODE_EQUALS, '=', '+'},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET, '[', '{'},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
      {"Backslash", SDL_SCANCODE_BACKSLASH, '\\', '|'},
      {"Semicolon", SDL_SCANCODE_SEMICOLON, ';', ':'},
      {"Quote", SDL_SCANCODE_APOSTROPHE, '\'', '"'},
      {"Backquote", SDL_SCANCODE_GRAVE, '`', '~'},
      {"Comma", SDL_SCANCODE_COMMA, ',', '<'},
      {"Period", SDL_SCANCODE_PERIOD, '.', '>'},
      {"Slash", SDL_SCANCODE_SLASH, '/', '?'},
      {"Space", SDL_SCANCODE_SPACE, ' ', ' '},
  };
  for (const Sign& s : signs)
    keys.push_back({s.Code, s.Scan, static_cast<SDL_Keycode>(s.Plain), std::string(1, s.Plain),
                    std::string(1, s.Shifted)});
  struct Named {
    const char* Code;
    SDL_Scancode Scan;
    SDL_Keycode Sym;
    const char* Key;
  };
  const Named named[] = {
      {"ArrowUp", SDL_SCANCODE_UP, SDLK_UP, "ArrowUp"},
      {"ArrowDown", SDL_SCANCODE_DOWN, SDLK_DOWN, "ArrowDown"},
      {"ArrowLeft", SDL_SCANCODE_LEFT, SDLK_LEFT, "ArrowLeft"},
      {"ArrowRight", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "ArrowRight"},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, "Home"},
      {"End", SDL_SCANCODE_END, SDLK_END, "End"},
      {"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, "PageUp"},
      {"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, "PageDown"},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, "Insert"},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, "Delete"},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter"},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "Enter"},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "Backspace"},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, "Tab"},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape"},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, "F12"},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, "Shift"},
      {"ShiftRight", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, "Shift"},
      {"ControlLeft", SDL_SCANCODE_LCTRL, SDLK_LCTRL, "Control"},
      {"ControlRight", SDL_SCANCODE_RCTRL, SDLK_RCTRL, "Control"},
      {"AltLeft", SDL_SCANCODE_LALT, SDLK_LALT, "Alt"},
      {"MetaLeft", SDL_SCANCODE_LGUI, SDLK_LGUI, "Meta"},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, "CapsLock"},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, "NumLock"},
      {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, "ScrollLock"},
      {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, "Pause"},
  };
  for (const Named& n : named) keys.push_back({n.Code, n.Scan, n.Sym, n.Key, n.Key});
  for (int i = 1; i <= 10; ++i) {  // F11 is the fullscreen key on both sides
    std::string name = "F" + std::to_string(i);
    keys.push_back({name, static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i - 1),
                    static_cast<SDL_Keycode>(SDLK_F1 + i - 1), name, name});
  }
  struct Pad {
    const char* Code;
    SDL_Scancode Scan;
    SDL_Keycode Sym;
    const char *Digit, *Grey;
  };
  const Pad pads[] = {
      {"Numpad0", SDL_SCANCODE_KP_0, SDLK_KP_0, "0", "Insert"},
      {"Numpad1", SDL_SCANCODE_KP_1, SDLK_KP_1, "1", "End"},
      {"Numpad2", SDL_SCANCODE_KP_2, SDLK_KP_2, "2", "ArrowDown"},
      {"Numpad3", SDL_SCANCODE_KP_3, SDLK_KP_3, "3", "PageDown"},
      {"Numpad4", SDL_SCANCODE_KP_4, SDLK_KP_4, "4", "ArrowLeft"},
      {"Numpad5", SDL_SCANCODE_KP_5, SDLK_KP_5, "5", "Clear"},
      {"Numpad6", SDL_SCANCODE_KP_6, SDLK_KP_6, "6", "ArrowRight"},
      {"Numpad7", SDL_SCANCODE_KP_7, SDLK_KP_7, "7", "Home"},
      {"Numpad8", SDL_SCANCODE_KP_8, SDLK_KP_8, "8", "ArrowUp"},
      {"Numpad9", SDL_SCANCODE_KP_9, SDLK_KP_9, "9", "PageUp"},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, ".", "Delete"},
  };
  for (const Pad& p : pads) keys.push_back({p.Code, p.Scan, p.Sym, p.Digit, p.Grey, false, true});
  struct PadSign {
    const char* Code;
    SDL_Scancode Scan;
    char Sign;
  };
  const PadSign padSigns[] = {{"NumpadAdd", SDL_SCANCODE_KP_PLUS, '+'},
                              {"NumpadSubtract", SDL_SCANCODE_KP_MINUS, '-'},
                              {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY, '*'},
                              {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE, '/'}};
  for (const PadSign& p : padSigns)
    keys.push_back({p.Code, p.Scan, static_cast<SDL_Keycode>(p.Sign), std::string(1, p.Sign),
                    std::string(1, p.Sign)});
  return keys;
}

constexpr int Break = -2;

// What the window gives: the key's codes, or the text the system typed
// behind it, and the break.
std::vector<int> WindowOutcome(const PhysicalKey& k, uint16_t mod, const std::string& typed) {
  // The system types a character behind a key without Ctrl or Alt that has one.
  bool types = !(mod & (KMOD_CTRL | KMOD_ALT)) && !(mod & KMOD_GUI) && typed.size() == 1;
  KeyCodes codes = TranslateKey(k.Sym, k.Scan, mod, types ? typed.c_str() : nullptr);
  std::vector<int> got;
  if (codes.TextFollows) {
    uint8_t text[8];
    int n = TextCodes(typed.c_str(), text, 8);
    got.assign(text, text + n);
  } else {
    got.assign(codes.Codes, codes.Codes + codes.Count);
  }
  if (codes.Break) got.push_back(Break);
  return got;
}

std::vector<int> PageOutcome(const std::string& key, const std::string& code, unsigned mods) {
  WebKeyCodes codes = TranslateWebKey(key, code, mods);
  std::vector<int> got(codes.Codes, codes.Codes + codes.Count);
  if (codes.Break) got.push_back(Break);
  return got;
}

TEST(WebKeys, EveryKeyGivesTheWindowsCodesWithEveryModifierAndLock) {
  struct Mix {
    uint16_t Sdl;
    unsigned Web;
  };
  const Mix mixes[] = {{0, 0},
                       {KMOD_LSHIFT, WebShift},
                       {KMOD_LCTRL, WebCtrl},
                       {KMOD_LALT, WebAlt},
                       {KMOD_LCTRL | KMOD_LSHIFT, WebCtrl | WebShift},
                       {KMOD_LALT | KMOD_LSHIFT, WebAlt | WebShift},
                       {KMOD_LCTRL | KMOD_LALT, WebCtrl | WebAlt},
                       {KMOD_LGUI, WebMeta}};
  int compared = 0;
  for (const PhysicalKey& k : Keys()) {
    for (const Mix& mix : mixes) {
      for (bool caps : {false, true}) {
        for (bool num : {false, true}) {
          bool shift = mix.Web & WebShift;
          uint16_t mod = mix.Sdl | (caps ? KMOD_CAPS : 0) | (num ? KMOD_NUM : 0);
          // What the browser says the key stands for, and what the system types.
          std::string key;
          if (k.Keypad)
            key = num != shift ? k.Plain : k.Shifted;
          else if (k.Letter)
            key = caps != shift ? k.Shifted : k.Plain;
          else
            key = shift ? k.Shifted : k.Plain;
          SCOPED_TRACE(k.Code + " key '" + key + "' mod 0x" + std::to_string(mod));
          EXPECT_EQ(PageOutcome(key, k.Code, mix.Web), WindowOutcome(k, mod, key));
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, static_cast<int>(Keys().size()) * 8 * 4);
}

// The keys the design binds through their codes, spelled out: the outcomes
// above must be these, not merely the same on both sides.
TEST(WebKeys, TheDesignsBoundKeysGiveTheirCodes) {
  struct Case {
    const char *Key, *Code;
    unsigned Mods;
    std::vector<int> Expected;
  };
  const Case cases[] = {
      {"ArrowUp", "ArrowUp", 0, {0, 72}},
      {"ArrowLeft", "ArrowLeft", WebCtrl, {0, 115}},
      {"PageDown", "PageDown", 0, {0, 81}},
      {"End", "End", 0, {0, 79}},
      {"F10", "F10", WebAlt, {0, 113}},
      {"F8", "F8", WebAlt, {0, 111}},
      {"d", "KeyD", WebAlt, {0, 32}},
      {"z", "KeyZ", WebCtrl, {26}},
      {"y", "KeyY", WebCtrl, {25}},
      {"[", "BracketLeft", WebAlt, {0, 26}},
      {"p", "KeyP", WebAlt, {0, 25}},
      {"8", "Numpad8", 0, {'8'}},
      {"ArrowUp", "Numpad8", 0, {0, 72}},
      {"H", "KeyH", 0, {'H'}},
      {"h", "KeyH", 0, {'h'}},
      {"Enter", "Enter", 0, {13}},
      {"Cancel", "Pause", WebCtrl, {Break}},
      {"Pause", "Pause", WebCtrl, {Break}},
      {"Cancel", "", WebCtrl, {Break}},
      {"@", "KeyQ", WebCtrl | WebAlt | WebAltGraph, {'@'}},
      {"\xc3\xa9", "Digit2", 0, {0xE9}},
      {"Dead", "BracketLeft", 0, {}},
      {"Unidentified", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " " + c.Code);
    EXPECT_EQ(PageOutcome(c.Key, c.Code, c.Mods), c.Expected);
  }
}

TEST(WebKeys, F11AndAltEnterSwitchFullscreen) {
  EXPECT_TRUE(IsWebFullscreenKey("F11", 0));
  EXPECT_TRUE(IsWebFullscreenKey("F11", WebShift));
  EXPECT_TRUE(IsWebFullscreenKey("Enter", WebAlt));
  EXPECT_TRUE(IsWebFullscreenKey("NumpadEnter", WebAlt));
  EXPECT_FALSE(IsWebFullscreenKey("Enter", WebAlt | WebCtrl));
  EXPECT_FALSE(IsWebFullscreenKey("Enter", 0));
  EXPECT_FALSE(IsWebFullscreenKey("F10", 0));
}
}  // namespace
