// The PC key table: what each key gives plain, with Shift, with Ctrl and
// with Alt, whichever backend names the key.
#include <gtest/gtest.h>

#include <vector>

#include "pc/PcKeys.h"
#include "support/CaseName.h"

namespace {
// Checks TranslatePcKey without any backend: a test fills a PcKeyPress by hand, and Outcome
// flattens the returned PcKeyCodes into one vector that is compared with literal numbers. A table
// of rows drives the parameterized test through six combinations of modifiers. Two further tests
// cover the keypad with Num Lock and the letter scan codes read straight from LetterScanCodes. The
// tests share no changing state, so their order does not matter.
constexpr int Types = -1;  // the key types its character: the backend's text gives it

// The marker goes after the codes, so one comparison covers both: Up gives {0, 72}, a typed key
// {-1}, and a key that gives nothing an empty vector. A key that wrongly gave codes and also typed
// would match no row.
std::vector<int> Outcome(const PcKeyCodes& k) {
  std::vector<int> got(k.Codes, k.Codes + k.Count);
  if (k.Types) got.push_back(Types);
  return got;
}

struct RowCase {
  const char* Name;
  PcKey Key;
  // Counts from 0 for A, so M is 12 and its Ctrl code is 12 + 1 = 13.
  int Letter;  // the letter the layout gives the key, -1 for none
  std::vector<int> Plain, Shift, Ctrl, Alt;
};

// gtest finds this by argument lookup, so it must stay in RowCase's namespace; without it a
// failure would print the row's raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.Name;
}

// A letter outranks the key's position: Digit2 with Letter 0 expects A's {1} and {0, 30}, not its
// own {0, 3} and {0, 121}. F1 to F10 shift their plain code by 25, 35 and 45, so F5 goes 63, 88,
// 98, 108; F11 and F12 step by 2 instead.
const RowCase RowCases[] = {
    {"Up", PcKey::Up, -1, {0, 72}, {0, 72}, {0, 141}, {0, 152}},
    {"Down", PcKey::Down, -1, {0, 80}, {0, 80}, {0, 145}, {0, 160}},
    {"Left", PcKey::Left, -1, {0, 75}, {0, 75}, {0, 115}, {0, 155}},
    {"Right", PcKey::Right, -1, {0, 77}, {0, 77}, {0, 116}, {0, 157}},
    {"Home", PcKey::Home, -1, {0, 71}, {0, 71}, {0, 119}, {0, 151}},
    {"End", PcKey::End, -1, {0, 79}, {0, 79}, {0, 117}, {0, 159}},
    {"PageUp", PcKey::PageUp, -1, {0, 73}, {0, 73}, {0, 132}, {0, 153}},
    {"PageDown", PcKey::PageDown, -1, {0, 81}, {0, 81}, {0, 118}, {0, 161}},
    {"Insert", PcKey::Insert, -1, {0, 82}, {0, 82}, {0, 146}, {0, 162}},
    {"Delete", PcKey::Delete, -1, {0, 83}, {0, 83}, {0, 147}, {0, 163}},
    {"F1", PcKey::F1, -1, {0, 59}, {0, 84}, {0, 94}, {0, 104}},
    {"F5", PcKey::F5, -1, {0, 63}, {0, 88}, {0, 98}, {0, 108}},
    {"F10", PcKey::F10, -1, {0, 68}, {0, 93}, {0, 103}, {0, 113}},
    {"F11", PcKey::F11, -1, {0, 133}, {0, 135}, {0, 137}, {0, 139}},
    {"F12", PcKey::F12, -1, {0, 134}, {0, 136}, {0, 138}, {0, 140}},
    {"Enter", PcKey::Enter, -1, {13}, {13}, {10}, {0, 28}},
    {"KeypadEnter", PcKey::KeypadEnter, -1, {13}, {13}, {10}, {0, 166}},
    {"Backspace", PcKey::Backspace, -1, {8}, {8}, {127}, {0, 14}},
    {"Tab", PcKey::Tab, -1, {9}, {0, 15}, {0, 148}, {0, 165}},
    {"Escape", PcKey::Escape, -1, {27}, {27}, {27}, {0, 1}},
    {"A", PcKey::Other, 0, {Types}, {Types}, {1}, {0, 30}},
    {"M", PcKey::Other, 12, {Types}, {Types}, {13}, {0, 50}},
    {"Z", PcKey::Other, 25, {Types}, {Types}, {26}, {0, 44}},
    {"a layout's letter on a digit key", PcKey::Digit2, 0, {Types}, {Types}, {1}, {0, 30}},
    {"Digit1", PcKey::Digit1, -1, {Types}, {Types}, {}, {0, 120}},
    {"Digit2", PcKey::Digit2, -1, {Types}, {Types}, {0, 3}, {0, 121}},
    {"Digit6", PcKey::Digit6, -1, {Types}, {Types}, {30}, {0, 125}},
    {"Digit9", PcKey::Digit9, -1, {Types}, {Types}, {}, {0, 128}},
    {"Digit0", PcKey::Digit0, -1, {Types}, {Types}, {}, {0, 129}},
    {"Minus", PcKey::Minus, -1, {Types}, {Types}, {31}, {0, 130}},
    {"Equals", PcKey::Equals, -1, {Types}, {Types}, {}, {0, 131}},
    {"Space", PcKey::Space, -1, {Types}, {Types}, {32}, {32}},
    {"LeftBracket", PcKey::LeftBracket, -1, {Types}, {Types}, {27}, {0, 26}},
    {"Backslash", PcKey::Backslash, -1, {Types}, {Types}, {28}, {}},
    {"RightBracket", PcKey::RightBracket, -1, {Types}, {Types}, {29}, {}},
    {"another sign", PcKey::Other, -1, {Types}, {Types}, {}, {}},
    // The keypad without Num Lock: its grey keys, Shift as though not held.
    {"Keypad8", PcKey::Keypad8, -1, {0, 72}, {0, 72}, {0, 141}, {}},
    {"Keypad2", PcKey::Keypad2, -1, {0, 80}, {0, 80}, {0, 145}, {}},
    {"Keypad4", PcKey::Keypad4, -1, {0, 75}, {0, 75}, {0, 115}, {}},
    {"Keypad6", PcKey::Keypad6, -1, {0, 77}, {0, 77}, {0, 116}, {}},
    {"Keypad7", PcKey::Keypad7, -1, {0, 71}, {0, 71}, {0, 119}, {}},
    {"Keypad1", PcKey::Keypad1, -1, {0, 79}, {0, 79}, {0, 117}, {}},
    {"Keypad9", PcKey::Keypad9, -1, {0, 73}, {0, 73}, {0, 132}, {}},
    {"Keypad3", PcKey::Keypad3, -1, {0, 81}, {0, 81}, {0, 118}, {}},
    {"Keypad0", PcKey::Keypad0, -1, {0, 82}, {0, 82}, {0, 146}, {}},
    {"KeypadDecimal", PcKey::KeypadDecimal, -1, {0, 83}, {0, 83}, {0, 147}, {}},
    {"Keypad5", PcKey::Keypad5, -1, {}, {}, {}, {}},
};

class PcKeyRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(PcKeyRowTest, GivesItsCodesPlainWithShiftCtrlAndAlt) {
  const RowCase& c = GetParam();
  struct Column {
    const char* Name;
    bool Shift, Ctrl, Alt;
    const std::vector<int>& Expected;
  };
  // The last two columns fix the precedence: Ctrl beats Shift and Alt beats Ctrl. Tab shows it,
  // with {0, 148} for Ctrl+Shift and {0, 165} for Ctrl+Alt.
  const Column columns[] = {
      {"plain", false, false, false, c.Plain},   {"Shift", true, false, false, c.Shift},
      {"Ctrl", false, true, false, c.Ctrl},      {"Alt", false, false, true, c.Alt},
      {"Ctrl+Shift", true, true, false, c.Ctrl}, {"Ctrl+Alt", false, true, true, c.Alt}};
  for (const Column& col : columns) {
    SCOPED_TRACE(col.Name);
    // A new press for each column; KeypadDigits is left at its default, which the keypad rows rely
    // on to mean no Num Lock.
    PcKeyPress press;
    press.Key = c.Key;
    press.Letter = c.Letter;
    press.Shift = col.Shift;
    press.Ctrl = col.Ctrl;
    press.Alt = col.Alt;
    EXPECT_EQ(Outcome(TranslatePcKey(press)), col.Expected);
  }
}

// gtest wants unique names of letters, digits and underscores, while some rows have spaces or an
// apostrophe, so the names go through TestCaseName.
INSTANTIATE_TEST_SUITE_P(Keys, PcKeyRowTest, testing::ValuesIn(RowCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

// With Num Lock the keypad types its digits; Ctrl and Alt still take the
// grey key (Ctrl) or nothing (Alt), and 5 prints no grey key at all.
TEST(PcKeys, TheKeypadWithNumLockTypesItsDigits) {
  for (PcKey key : {PcKey::Keypad0, PcKey::Keypad4, PcKey::Keypad5, PcKey::KeypadDecimal}) {
    SCOPED_TRACE(static_cast<int>(key));
    PcKeyPress press;
    press.Key = key;
    press.KeypadDigits = true;
    EXPECT_EQ(Outcome(TranslatePcKey(press)), std::vector<int>{Types});
    press.Shift = true;
    EXPECT_EQ(Outcome(TranslatePcKey(press)), std::vector<int>{Types});
    // The press is reused, so Shift must be cleared for the next check to see Alt alone.
    press.Shift = false;
    press.Alt = true;
    EXPECT_EQ(Outcome(TranslatePcKey(press)), std::vector<int>{});
  }
  PcKeyPress ctrl;
  ctrl.Key = PcKey::Keypad4;
  ctrl.Ctrl = true;
  ctrl.KeypadDigits = true;
  // The same codes as the grey Left key with Ctrl. The outer parentheses keep the comma in the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(Outcome(TranslatePcKey(ctrl)), (std::vector<int>{0, 115}));
}

TEST(PcKeys, AltWithALetterGivesItsScanCode) {
  const char* row = "QWERTYUIOP";  // the PC's scan codes 16..25 run along this row
  for (int i = 0; row[i]; ++i) {
    SCOPED_TRACE(row[i]);
    // The table is indexed by alphabet, not by keyboard position: E is at i = 2, so entry 4 must
    // hold 18.
    EXPECT_EQ(LetterScanCodes[row[i] - 'A'], 16 + i);
  }
  // Spot checks on the two lower rows, which also count up from left to right: L is eight keys
  // after A, 30 + 8 = 38, and M six after Z, 44 + 6 = 50.
  EXPECT_EQ(LetterScanCodes['A' - 'A'], 30);
  EXPECT_EQ(LetterScanCodes['L' - 'A'], 38);
  EXPECT_EQ(LetterScanCodes['Z' - 'A'], 44);
  EXPECT_EQ(LetterScanCodes['M' - 'A'], 50);
}
}  // namespace
