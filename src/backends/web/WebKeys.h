// What the browser's key presses give as PC key codes: a pure function of a
// KeyboardEvent's key, code and modifiers, mapped onto the PC key table
// (pc/PcKeys.h), so that it is checked natively.
#pragma once
#include <cstdint>
#include <string_view>

// The modifiers a KeyboardEvent carries (shiftKey, ctrlKey, altKey, metaKey,
// getModifierState("AltGraph")).
enum WebModifier : unsigned {
  WebShift = 1,
  WebCtrl = 2,
  WebAlt = 4,
  WebMeta = 8,
  WebAltGraph = 16,
};

struct WebKeyCodes {
  int Count = 0;  // codes in Codes: a character, or 0 then a scan code
  uint8_t Codes[2] = {0, 0};
  bool Break = false;  // Ctrl-Break
};

// One key press. `key` is what the key stands for in the layout and with the
// locks as they are ("a", "A", "8", "ArrowUp", "Pause"), `code` the physical
// key ("KeyA", "Numpad8"); the lock state is read from `key`, as browsers
// tell no reliable Num Lock or Caps Lock state.
WebKeyCodes TranslateWebKey(std::string_view key, std::string_view code, unsigned modifiers);

// F11 and Alt+Enter switch fullscreen, as in the window; they never reach
// the program.
bool IsWebFullscreenKey(std::string_view code, unsigned modifiers);
