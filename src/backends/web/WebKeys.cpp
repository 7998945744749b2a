// Key translation for the page onto the PC key table: the physical key
// (code) names the PC key, the layout's character (key) gives the letter
// and the typed text.
#include "backends/web/WebKeys.h"

#include "pc/PcKeys.h"

namespace {
// The browser's names (KeyboardEvent.code) of the keys the PC key table names.
struct NamedKey {
  std::string_view Code;
  PcKey Key;
};
constexpr NamedKey NamedKeys[] = {
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"F11", PcKey::F11},
    {"F12", PcKey::F12},
    {"Enter", PcKey::Enter},
    {"NumpadEnter", PcKey::KeypadEnter},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Escape", PcKey::Escape},
    {"NumpadDecimal", PcKey::KeypadDecimal},
    {"Minus", PcKey::Minus},
    {"Equal", PcKey::Equals},
    {"Space", PcKey::Space},
    {"BracketLeft", PcKey::LeftBracket},
    {"Backslash", PcKey::Backslash},
    {"BracketRight", PcKey::RightBracket},
};

PcKey Offset(PcKey first, int n) {
  return static_cast<PcKey>(static_cast<int>(first) + n);
}

// The PC key a browser's code names: F1..F10, Numpad0..Numpad9 and
// Digit0..Digit9 by their number, the others by name.
PcKey PcKeyOf(std::string_view code) {
  if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9')
    return Offset(PcKey::F1, code[1] - '1');
  if (code == "F10") return PcKey::F10;
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return Offset(PcKey::Keypad0, code[6] - '0');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? PcKey::Digit0 : Offset(PcKey::Digit1, code[5] - '1');
  for (const NamedKey& n : NamedKeys)
    if (n.Code == code) return n.Key;
  return PcKey::Other;
}

constexpr std::string_view ModifierAndLockCodes[] = {
    "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "AltLeft",  "AltRight",
    "MetaLeft",    "MetaRight",    "OSLeft",    "OSRight",    "CapsLock", "NumLock",
    "ScrollLock",  "Pause",        "Lang1",     "Lang2",      "KanaMode",
};

WebKeyCodes Give(int character) {
  WebKeyCodes k;
  k.Count = 1;
  k.Codes[0] = static_cast<uint8_t>(character);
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

  // Num Lock and Shift together decide what the keypad typed: its key says.
  PcKeyCodes pc =
      TranslatePcKey({PcKeyOf(code), LetterOf(key, code), shift, ctrl, alt, TypesDigit(key)});
  if (pc.Types) return GiveText(key);
  return {pc.Count, {pc.Codes[0], pc.Codes[1]}};
}

bool IsWebFullscreenKey(std::string_view code, unsigned modifiers) {
  if (code == "F11") return true;
  bool enter = code == "Enter" || code == "NumpadEnter";
  return enter && (modifiers & WebAlt) && !(modifiers & WebCtrl);
}
