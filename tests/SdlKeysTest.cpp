// The window's key translation: SDL key presses to PC key codes, and typed
// text to character codes.
#include <gtest/gtest.h>

#include <vector>

#include "backends/sdl/SdlKeys.h"
#include "support/CaseName.h"

namespace {
// Markers in an expected outcome besides the codes themselves.
constexpr int Text = -1;   // the character comes from the text input behind the key
// Negative like Text, so neither marker can be taken for one of the codes in the table, which run
// from 0 to 134.
constexpr int Break = -2;  // Ctrl-Break

// Flattens a result into one list, so that a single comparison covers the codes, their count and
// both flags. The codes come first, then Text, then Break, and Expected has to follow that order.
// A key that gives nothing comes out as an empty list, as the bare Shift row expects.
std::vector<int> Outcome(const KeyCodes& k) {
  // Count bounds the copy, so whatever lies in Codes beyond it plays no part: with a Count of 2
  // the Up key gives 0 and 72 and no more.
  std::vector<int> got(k.Codes, k.Codes + k.Count);
  if (k.TextFollows) got.push_back(Text);
  if (k.Break) got.push_back(Break);
  return got;
}

struct KeyCase {
  const char* Name;
  // The key by its meaning on the layout, while Scan is its place on the keyboard. Some rows set
  // the two apart on purpose: SDLK_z with SDL_SCANCODE_Y stands for a layout with Z where Y is,
  // and with Ctrl it must still give 26.
  SDL_Keycode Sym;
  SDL_Scancode Scan;
  // KMOD flags joined with |. The joined value has a wider type than uint16_t, but the braces of
  // the table accept it because it is a constant that fits.
  uint16_t Mod;
  // Codes and markers in the order Outcome builds them. A leading 0 announces a key without a
  // character code, and the number after it tells which key.
  std::vector<int> Expected;
  // Null does not mean that the key types nothing: plain "a" leaves it null and still expects
  // Text. On the keypad it decides the outcome: KP8 with Num Lock gives Text when "8" is behind
  // it, but 0, 72 when nothing is.
  const char* TextBehind = nullptr;  // the text the system typed for the key
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of KeyCase. The modifiers are shown in hex because they are bit flags, and
// the stream is put back to decimal for whatever is printed next.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.Name << " (key " << c.Sym << ", place " << static_cast<int>(c.Scan) << ", mod 0x"
      << std::hex << c.Mod << std::dec;
  // Rows without text skip this part, so a null pointer does not reach QuotedBytes.
  if (c.TextBehind) *os << ", typing " << QuotedBytes(c.TextBehind);
  *os << ")";
}

constexpr uint16_t Num = KMOD_NUM;

// Function keys are tested at both ends of each block: F1 to F10 give 59 to 68, and Shift adds 25,
// Ctrl 35 and Alt 45, so Alt-F10 is 113. Ctrl with a letter gives its place in the alphabet as a
// single code; the leading 0 is what keeps Alt-P (0, 25) apart from Ctrl-Y (25). For keypad digits
// without Ctrl, the text typed outweighs the Num Lock flag. Right Alt acts as AltGr when the text
// is not the key's own letter, small or capital, and Ctrl is not held.
const KeyCase KeyCases[] = {
    {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, {0, 72}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, {0, 75}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, {0, 77}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, {0, 80}},
    {"Shift-Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LSHIFT, {0, 80}},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, {0, 71}},
    {"End", SDLK_END, SDL_SCANCODE_END, 0, {0, 79}},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, {0, 73}},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, {0, 81}},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, {0, 82}},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, Num, {0, 83}},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, {0, 59}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, {0, 68}},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, {0, 133}},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, {0, 134}},
    {"Shift-F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, {0, 84}},
    {"Shift-F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_RSHIFT, {0, 93}},
    {"Ctrl-F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, {0, 94}},
    {"Ctrl-F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_RCTRL, {0, 103}},
    {"Alt-F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, {0, 104}},
    {"Alt-F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, {0, 113}},
    {"Ctrl-Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, {0, 115}},
    {"Ctrl-Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL, {0, 116}},
    {"Ctrl-End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, {0, 117}},
    {"Ctrl-PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, {0, 118}},
    {"Ctrl-Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_RCTRL, {0, 119}},
    {"Ctrl-PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, {0, 132}},
    {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, {1}},
    {"Ctrl-Shift-Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, {26}},
    {"Ctrl-C is no break", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, {3}},
    {"Ctrl-Z on a layout with Z where Y is", SDLK_z, SDL_SCANCODE_Y, KMOD_LCTRL, {26}},
    {"Ctrl with a non-Latin letter uses the key's place", 0x444, SDL_SCANCODE_A, KMOD_LCTRL, {1}},
    {"Alt-D", SDLK_d, SDL_SCANCODE_D, KMOD_LALT, {0, 32}},
    {"Alt-Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, {0, 16}},
    {"Alt-M", SDLK_m, SDL_SCANCODE_M, KMOD_LALT | KMOD_CAPS, {0, 50}},
    {"Alt-Z on a layout with Z where Y is", SDLK_z, SDL_SCANCODE_Y, KMOD_LALT, {0, 44}},
    {"Alt-1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, {0, 120}},
    {"Alt-9", SDLK_9, SDL_SCANCODE_9, KMOD_LALT, {0, 128}},
    {"Alt-0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, {0, 129}},
    {"Ctrl-1 types nothing", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, {}},
    {"Ctrl-Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LCTRL, {32}},
    {"Ctrl-[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, {27}},
    {"Alt-[ gives the scan code of Ctrl-Z",
     SDLK_LEFTBRACKET,
     SDL_SCANCODE_LEFTBRACKET,
     KMOD_LALT,
     {0, 26}},
    {"Alt-P gives the scan code of Ctrl-Y", SDLK_p, SDL_SCANCODE_P, KMOD_LALT, {0, 25}},
    {"Ctrl-Y", SDLK_y, SDL_SCANCODE_Y, KMOD_LCTRL, {25}},
    {"Alt-minus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LALT, {0, 130}},
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, {13}},
    {"KP Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Num, {13}},
    {"Ctrl-Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, {10}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, {8}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, {9}},
    {"Shift-Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, {0, 15}},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, {27}},
    {"a", SDLK_a, SDL_SCANCODE_A, 0, {Text}},
    {"Shift-a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS, {Text}},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, {Text}},
    {"7", SDLK_7, SDL_SCANCODE_7, KMOD_SCROLL, {Text}},
    {"key beside Left Shift", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 0, {Text}},
    {"Super-a", SDLK_a, SDL_SCANCODE_A, KMOD_LGUI, {}},
    {"KP8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, {0, 72}},
    {"KP4 without Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, {0, 75}},
    {"KP6 without Num Lock", SDLK_KP_6, SDL_SCANCODE_KP_6, 0, {0, 77}},
    {"KP2 without Num Lock", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, {0, 80}},
    {"KP7 without Num Lock", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, {0, 71}},
    {"KP1 without Num Lock", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, {0, 79}},
    {"KP9 without Num Lock", SDLK_KP_9, SDL_SCANCODE_KP_9, 0, {0, 73}},
    {"KP3 without Num Lock", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, {0, 81}},
    {"KP0 without Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, {0, 82}},
    {"KP period without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, {0, 83}},
    {"KP5 without Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, {}},
    {"Ctrl-KP4 without Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_LCTRL, {0, 115}},
    {"KP8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, Num, {Text}, "8"},
    {"KP period with Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, Num, {Text}, "."},
    {"KP5 with Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, Num, {Text}, "5"},
    {"Shift-KP8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, Num | KMOD_LSHIFT, {0, 72}},
    {"Shift-KP3 without Num Lock", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_LSHIFT, {Text}, "3"},
    // SDL's Num Lock flag out of step with the lock: the text typed decides.
    {"KP8 typing no digit though SDL says Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, Num, {0, 72}},
    {"KP4 typing its digit though SDL says no Num Lock",
     SDLK_KP_4,
     SDL_SCANCODE_KP_4,
     0,
     {Text},
     "4"},
    {"Shift-KP6 typing its digit though SDL says Num Lock",
     SDLK_KP_6,
     SDL_SCANCODE_KP_6,
     Num | KMOD_LSHIFT,
     {Text},
     "6"},
    {"Shift-KP2 typing no digit though SDL says no Num Lock",
     SDLK_KP_2,
     SDL_SCANCODE_KP_2,
     KMOD_LSHIFT,
     {0, 80}},
    {"Ctrl-KP4 with Num Lock stays Ctrl-Left",
     SDLK_KP_4,
     SDL_SCANCODE_KP_4,
     Num | KMOD_LCTRL,
     {0, 115}},
    // Right Alt: AltGr when it types a character other than the key's own.
    {"AltGr-Q typing @", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, {Text}, "@"},
    {"AltGr-E typing the euro sign", SDLK_e, SDL_SCANCODE_E, KMOD_RALT, {Text}, "\xE2\x82\xAC"},
    {"AltGr-2 typing a superscript two", SDLK_2, SDL_SCANCODE_2, KMOD_RALT, {Text}, "\xC2\xB2"},
    {"Right Alt-Q typing its own letter is Alt-Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, {0, 16}, "q"},
    {"Right Alt-Q typing its capital is Alt-Q",
     SDLK_q,
     SDL_SCANCODE_Q,
     KMOD_RALT | KMOD_LSHIFT,
     {0, 16},
     "Q"},
    {"Left Alt-Q typing @ stays Alt-Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, {0, 16}, "@"},
    {"Ctrl with AltGr-Q is Ctrl-Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL, {0, 16}, "@"},
    {"KP plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, {Text}},
    {"Ctrl-Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, {Break}},
    {"Ctrl-Break as its own key", SDLK_CANCEL, SDL_SCANCODE_CANCEL, KMOD_RCTRL, {Break}},
    {"Ctrl-ScrollLock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KMOD_LCTRL | Num, {Break}},
    {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, {}},
    {"ScrollLock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0, {}},
    {"bare Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
    {"bare Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, {}},
    {"bare Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, {}},
    {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, {}},
    {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, Num, {}},
};

// The fixture has no state; it ties the test to KeyCase rows, which GetParam hands over one per
// test.
class KeyPressTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyPressTest, GivesThePcCodes) {
  const KeyCase& c = GetParam();
  // The lists are compared whole, so a missing code, an extra one or a wrongly set flag fails the
  // row. TextBehind goes in as it stands, so TranslateKey has to accept null for a key without
  // text.
  EXPECT_EQ(Outcome(TranslateKey(c.Sym, c.Scan, c.Mod, c.TextBehind)), c.Expected);
}

// Each row becomes a test of its own, named by the last argument. GoogleTest wants these names
// unique within the suite, so two rows must not come out of TestCaseName alike.
INSTANTIATE_TEST_SUITE_P(Keys, KeyPressTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

struct TextCase {
  const char* Name;
  // Zero-terminated bytes, which need not be valid UTF-8.
  const char* Utf8;
  // One number for each character kept, not for each byte: C3 A9 decodes to 3 * 64 + 0x29 = 0xE9.
  std::vector<int> Expected;
};

// The bytes go through QuotedBytes because some rows hold control characters and broken sequences.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.Name << ": " << QuotedBytes(c.Utf8);
}

// A0 and FF are the two ends of the upper Latin-1 range that is kept; C2 85 decodes to 0x85, a
// control just below it, and the euro sign to 0x20AC, far above. In the last row C3 has no
// continuation byte, yet the "(" after it must survive, so a bad lead byte may not swallow its
// neighbour. C1 A1 and E0 80 A0 are overlong spellings of "a" and space and must not be decoded as
// those.
const TextCase TextCases[] = {
    {"a letter", "a", {'a'}},
    {"space and tilde", " ~", {32, 126}},
    {"Latin-1 e acute", "\xC3\xA9", {0xE9}},
    {"no-break space and y diaeresis", "\xC2\xA0\xC3\xBF", {0xA0, 0xFF}},
    {"controls, DEL and C1 dropped", "\x01\x7F\xC2\x85z", {'z'}},
    {"euro sign and emoji dropped", "\xE2\x82\xAC!\xF0\x9F\x98\x80", {'!'}},
    {"broken and overlong forms dropped", "\xC3(\xC1\xA1\xE0\x80\xA0\xFF", {'('}},
};

class TypedTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TypedTextTest, GivesLatin1Codes) {
  const TextCase& c = GetParam();
  // Ample room: the longest row has 8 bytes and no character gives more than one code, so the
  // limit plays no part here.
  uint8_t out[32];
  int n = TextCodes(c.Utf8, out, 32);
  // The returned count alone marks where the codes end; the rest of out was never set and must not
  // be read.
  EXPECT_EQ(std::vector<int>(out, out + n), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedTextTest, testing::ValuesIn(TextCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST(SdlKeysTest, TypedTextStopsAtTheRoomGiven) {
  // One byte longer than the room passed below, and zeroed, so that a fourth letter written past
  // the limit would show in out[3].
  uint8_t out[4] = {0, 0, 0, 0};
  // The result counts the codes written, 3, not the six letters on offer.
  EXPECT_EQ(TextCodes("abcdef", out, 3), 3);
  EXPECT_EQ(out[2], 'c');
  EXPECT_EQ(out[3], 0);
}
}  // namespace
