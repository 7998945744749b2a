// The page's key translation: the browser's KeyboardEvent (key, code and
// modifiers) mapped onto the PC key table gives the PC's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/web/WebKeys.h"

namespace {
// Stands in a list of codes for a break. The codes the tables expect are 0 or above, so a negative
// number can't be taken for one of them.
constexpr int Break = -2;

// Flattens a translation into one list, so that a single comparison checks the codes and the break
// together. An empty list means the key gives nothing; ScrollLock with Ctrl gives {Break}.
std::vector<int> PageOutcome(const std::string& key, const std::string& code, unsigned mods) {
  WebKeyCodes codes = TranslateWebKey(key, code, mods);
  // Only the first Count entries belong to the result, and a Count of 0 leaves the list empty.
  std::vector<int> got(codes.Codes, codes.Codes + codes.Count);
  // The break is added after the codes, so a result with both fails a row that expects {Break}
  // alone.
  if (codes.Break) got.push_back(Break);
  return got;
}

// Every browser code the page names reaches its key of the PC table: with
// Alt (Ctrl on the keypad, where Alt gives nothing) each gives a code of
// its own.
TEST(WebKeys, EachCodeReachesItsPcKey) {
  struct Case {
    // Code stands before Key here, the other way round from the next test's table. Both are plain
    // strings, so a swapped row would still compile.
    const char *Code, *Key;
    unsigned Mods;
    // A leading 0 marks a key without a character, and the second number tells which. It keeps
    // Alt+A, {0, 30}, apart from Ctrl+6, {30}.
    std::vector<int> Expected;
  };
  // Some rows differ in one input only. Enter and NumpadEnter share the key "Enter", so just the
  // code tells 28 from 166.
  const Case cases[] = {
      {"ArrowUp", "ArrowUp", WebAlt, {0, 152}},
      {"ArrowDown", "ArrowDown", WebAlt, {0, 160}},
      {"ArrowLeft", "ArrowLeft", WebAlt, {0, 155}},
      {"ArrowRight", "ArrowRight", WebAlt, {0, 157}},
      {"Home", "Home", WebAlt, {0, 151}},
      {"End", "End", WebAlt, {0, 159}},
      {"PageUp", "PageUp", WebAlt, {0, 153}},
      {"PageDown", "PageDown", WebAlt, {0, 161}},
      {"Insert", "Insert", WebAlt, {0, 162}},
      {"Delete", "Delete", WebAlt, {0, 163}},
      {"F1", "F1", WebAlt, {0, 104}},
      {"F2", "F2", WebShift, {0, 85}},
      {"F9", "F9", WebCtrl, {0, 102}},
      {"F10", "F10", 0, {0, 68}},
      {"F11", "F11", WebAlt, {0, 139}},
      {"F12", "F12", WebAlt, {0, 140}},
      {"Enter", "Enter", WebAlt, {0, 28}},
      {"NumpadEnter", "Enter", WebAlt, {0, 166}},
      {"Backspace", "Backspace", WebAlt, {0, 14}},
      {"Tab", "Tab", WebAlt, {0, 165}},
      {"Escape", "Escape", WebAlt, {0, 1}},
      {"Numpad0", "Insert", WebCtrl, {0, 146}},
      {"Numpad1", "End", WebCtrl, {0, 117}},
      {"Numpad2", "ArrowDown", WebCtrl, {0, 145}},
      {"Numpad3", "PageDown", WebCtrl, {0, 118}},
      {"Numpad4", "ArrowLeft", WebCtrl, {0, 115}},
      {"Numpad5", "Clear", WebCtrl, {}},
      {"Numpad6", "ArrowRight", WebCtrl, {0, 116}},
      {"Numpad7", "Home", WebCtrl, {0, 119}},
      {"Numpad8", "ArrowUp", WebCtrl, {0, 141}},
      {"Numpad9", "PageUp", WebCtrl, {0, 132}},
      {"NumpadDecimal", "Delete", WebCtrl, {0, 147}},
      {"Numpad3", "3", 0, {'3'}},
      {"NumpadDecimal", ",", 0, {','}},
      {"Numpad7", "7", WebShift, {'7'}},
      {"Digit1", "1", WebAlt, {0, 120}},
      {"Digit5", "5", WebAlt, {0, 124}},
      {"Digit9", "9", WebAlt, {0, 128}},
      {"Digit0", "0", WebAlt, {0, 129}},
      {"Digit6", "6", WebCtrl, {30}},
      {"Minus", "-", WebAlt, {0, 130}},
      {"Equal", "=", WebAlt, {0, 131}},
      {"Space", " ", WebCtrl, {32}},
      {"BracketLeft", "[", WebCtrl, {27}},
      {"Backslash", "\\", WebCtrl, {28}},
      {"BracketRight", "]", WebCtrl, {29}},
      {"Semicolon", ";", WebCtrl, {}},
      {"NumpadAdd", "+", 0, {'+'}},
      {"KeyA", "a", WebAlt, {0, 30}},
      {"KeyQ", "a", WebCtrl, {1}},         // a layout with A where Q is
      {"KeyF", "\xd0\xb0", WebCtrl, {6}},  // a non-Latin letter goes by the key's place
      {"ShiftLeft", "Shift", WebShift, {}},
      {"ControlRight", "Control", WebCtrl, {}},
      {"CapsLock", "CapsLock", 0, {}},
      {"NumLock", "NumLock", 0, {}},
      {"Pause", "Pause", 0, {}},
      {"ScrollLock", "ScrollLock", WebCtrl, {Break}},
      {"KeyA", "a", WebMeta, {}},
  };
  for (const Case& c : cases) {
    // The modifiers belong in the trace, because KeyA with "a" stands in the table twice, once
    // with Alt and once with Meta.
    SCOPED_TRACE(std::string(c.Code) + " key '" + c.Key + "' mods " + std::to_string(c.Mods));
    // A mismatch doesn't stop the loop, so one run reports every failing row.
    EXPECT_EQ(PageOutcome(c.Key, c.Code, c.Mods), c.Expected);
  }
}

// The keys the design binds through their codes, spelled out: the outcomes
// above must be these, not merely the same on both sides.
TEST(WebKeys, TheDesignsBoundKeysGiveTheirCodes) {
  struct Case {
    const char *Key, *Code;
    unsigned Mods;
    std::vector<int> Expected;
  };
  // Text outside ASCII comes as UTF-8 and must give one code: the bytes C3 A9 are 3 * 64 + 41 =
  // 233, or 0xE9. With AltGraph set, Ctrl and Alt don't turn "@" into a control or Alt code.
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
    // Key and code are enough to name a row here, as no two rows share both.
    SCOPED_TRACE(std::string(c.Key) + " " + c.Code);
    EXPECT_EQ(PageOutcome(c.Key, c.Code, c.Mods), c.Expected);
  }
}

// This is a question apart from the translation: Alt+Enter also gives {0, 28} in the first table,
// so a caller has to choose which answer to act on.
TEST(WebKeys, F11AndAltEnterSwitchFullscreen) {
  EXPECT_TRUE(IsWebFullscreenKey("F11", 0));
  EXPECT_TRUE(IsWebFullscreenKey("F11", WebShift));
  EXPECT_TRUE(IsWebFullscreenKey("Enter", WebAlt));
  // The function takes the browser's code, not its key, so the keypad's Enter needs a check of its
  // own.
  EXPECT_TRUE(IsWebFullscreenKey("NumpadEnter", WebAlt));
  // Alt being held isn't enough; Ctrl beside it rules the switch out.
  EXPECT_FALSE(IsWebFullscreenKey("Enter", WebAlt | WebCtrl));
  EXPECT_FALSE(IsWebFullscreenKey("Enter", 0));
  EXPECT_FALSE(IsWebFullscreenKey("F10", 0));
}
}  // namespace
