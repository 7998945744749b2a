// Key translation for the page, by the same tables as the window's: the
// physical key (code) for the keys whose codes do not depend on the layout,
// the layout's character (key) for the others.
#include "backends/web/WebKeys.h"

#include "pc/TextScreen.h"

namespace {
constexpr int NoCode = -1;
constexpr int Ext = 0x100;  // a key without a character: 0, then this scan code

// What a key gives plain, with Shift, with Ctrl and with Alt.
struct KeyRow {
  std::string_view Code;
  int Plain, Shift, Ctrl, Alt;
};
constexpr KeyRow KeyRows[] = {
    {"ArrowUp", Ext | 72, Ext | 72, Ext | 141, Ext | 152},
    {"ArrowDown", Ext | 80, Ext | 80, Ext | 145, Ext | 160},
    {"ArrowLeft", Ext | 75, Ext | 75, Ext | 115, Ext | 155},
    {"ArrowRight", Ext | 77, Ext | 77, Ext | 116, Ext | 157},
    {"Home", Ext | 71, Ext | 71, Ext | 119, Ext | 151},
    {"End", Ext | 79, Ext | 79, Ext | 117, Ext | 159},
    {"PageUp", Ext | 73, Ext | 73, Ext | 132, Ext | 153},
    {"PageDown", Ext | 81, Ext | 81, Ext | 118, Ext | 161},
    {"Insert", Ext | 82, Ext | 82, Ext | 146, Ext | 162},
    {"Delete", Ext | 83, Ext | 83, Ext | 147, Ext | 163},
    {"F11", Ext | 133, Ext | 135, Ext | 137, Ext | 139},
    {"F12", Ext | 134, Ext | 136, Ext | 138, Ext | 140},
    {"Enter", 13, 13, 10, Ext | 28},
    {"NumpadEnter", 13, 13, 10, Ext | 166},
    {"Backspace", 8, 8, 127, Ext | 14},
    {"Tab", 9, Ext | 15, Ext | 148, Ext | 165},
    {"Escape", 27, 27, 27, Ext | 1},
};

// The keypad's keys without Num Lock stand for the grey keys printed on them.
struct KeypadKey {
  std::string_view Code, Stands;
};
constexpr KeypadKey KeypadKeys[] = {
    {"Numpad8", "ArrowUp"},      {"Numpad2", "ArrowDown"}, {"Numpad4", "ArrowLeft"},
    {"Numpad6", "ArrowRight"},   {"Numpad7", "Home"},      {"Numpad1", "End"},
    {"Numpad9", "PageUp"},       {"Numpad3", "PageDown"},  {"Numpad0", "Insert"},
    {"NumpadDecimal", "Delete"}, {"Numpad5", ""},  // prints no key of its own
};

constexpr std::string_view ModifierAndLockCodes[] = {
    "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "AltLeft",  "AltRight",
    "MetaLeft",    "MetaRight",    "OSLeft",    "OSRight",    "CapsLock", "NumLock",
    "ScrollLock",  "Pause",        "Lang1",     "Lang2",      "KanaMode",
};

WebKeyCodes Give(int value) {
  WebKeyCodes k;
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

// The character a key types, when `key` is one: U+0020..U+007E and
// U+00A0..U+00FF as that byte, as the window takes typed text.
WebKeyCodes GiveText(std::string_view key) {
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  long cp = -1;
  if (key.size() == 1 && p[0] < 0x80)
    cp = p[0];
  else if (key.size() == 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
    cp = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return Give(static_cast<int>(cp));
  return WebKeyCodes{};
}

bool IsModifierOrLock(std::string_view key, std::string_view code) {
  for (std::string_view c : ModifierAndLockCodes)
    if (c == code) return true;
  return key == "AltGraph" || key == "Shift" || key == "Control" || key == "Alt" || key == "Meta" ||
         key == "CapsLock" || key == "NumLock";
}

// The letter a key stands for: its layout's letter, else its position's.
int LetterOf(std::string_view key, std::string_view code) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return key[0] - 'a';
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return key[0] - 'A';
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return code[3] - 'A';
  return -1;
}

// Whether the keypad typed its digit or its decimal sign (Num Lock on).
bool TypesDigit(std::string_view key) {
  return key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.' || key[0] == ',');
}

// Digit1..Digit9, Digit0 as 0..9, as the PC counts them; -1 for others.
int DigitRowIndex(std::string_view code) {
  if (code.size() != 6 || code.substr(0, 5) != "Digit" || code[5] < '0' || code[5] > '9') return -1;
  return code[5] == '0' ? 9 : code[5] - '1';
}

// F1..F10 as 0..9; -1 for others.
int FunctionKeyIndex(std::string_view code) {
  if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return code[1] - '1';
  if (code == "F10") return 9;
  return -1;
}
}  // namespace

WebKeyCodes TranslateWebKey(std::string_view key, std::string_view code, unsigned modifiers) {
  bool shift = modifiers & WebShift, ctrl = modifiers & WebCtrl, alt = modifiers & WebAlt;
  // AltGr (reported by some systems as Ctrl+Alt) types the character it shows.
  if ((modifiers & WebAltGraph) && GiveText(key).Count == 1) ctrl = alt = false;

  // Browsers on Windows call Ctrl+Break "Cancel", others Ctrl+Pause.
  if (ctrl && (code == "Pause" || key == "Pause" || key == "Cancel" || code == "ScrollLock")) {
    WebKeyCodes k;
    k.Break = true;
    return k;
  }
  if (IsModifierOrLock(key, code) || (modifiers & WebMeta)) return WebKeyCodes{};

  for (const KeypadKey& pad : KeypadKeys) {
    if (pad.Code != code) continue;
    // Num Lock and Shift together decide what the keypad typed: its key says.
    if (!ctrl && !alt && TypesDigit(key)) return GiveText(key);
    if (alt || pad.Stands.empty()) return WebKeyCodes{};  // no Alt-keypad entry
    code = pad.Stands;
    shift = false;
    break;
  }

  for (const KeyRow& row : KeyRows)
    if (row.Code == code)
      return Give(alt ? row.Alt : ctrl ? row.Ctrl : shift ? row.Shift : row.Plain);

  int f = FunctionKeyIndex(code);
  if (f >= 0) return Give(Ext | ((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + f));

  if (!ctrl && !alt) return GiveText(key);

  int letter = LetterOf(key, code);
  if (letter >= 0) return Give(alt ? Ext | LetterScanCodes[letter] : letter + 1);

  int digit = DigitRowIndex(code);
  if (digit >= 0) {
    if (alt) return Give(Ext | (120 + digit));
    if (digit == 1) return Give(Ext | 3);  // Ctrl-2 gives NUL
    if (digit == 5) return Give(30);       // Ctrl-6
    return WebKeyCodes{};
  }

  if (code == "Minus") return Give(alt ? Ext | 130 : 31);
  if (code == "Equal") return Give(alt ? Ext | 131 : NoCode);
  if (code == "Space") return Give(32);
  if (code == "BracketLeft") return Give(alt ? Ext | 26 : 27);
  if (code == "Backslash") return Give(alt ? NoCode : 28);
  if (code == "BracketRight") return Give(alt ? NoCode : 29);
  return WebKeyCodes{};
}

bool IsWebFullscreenKey(std::string_view code, unsigned modifiers) {
  if (code == "F11") return true;
  bool enter = code == "Enter" || code == "NumpadEnter";
  return enter && (modifiers & WebAlt) && !(modifiers & WebCtrl);
}
