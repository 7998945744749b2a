// Text made without the heap (names, causes, the recovery copy's lines),
// escaped bytes, and the end on a wrong command line.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/BoundedText.h"
#include "runtime/CommandLine.h"
#include "support/ChildEnd.h"

namespace {
// Checks text built into a caller's buffer of fixed size, escaping into a std::string, and how the
// program ends on a wrong command line. Each BuildCase runs its Build on a BoundedText over a
// guarded buffer, and the one test body compares the text, its length, the Whole flag and the
// bytes past the limit. Limit counts the terminating zero, so a limit of 6 holds five characters.
// The command line test runs the ending call through RunChild and looks at the exit code and both
// output streams.
struct BuildCase {
  const char* Name;
  std::size_t Limit;
  std::function<void(BoundedText&)> Build;
  std::string Expected;
  bool Whole;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
  *os << c.Name;
}

class Building : public testing::TestWithParam<BuildCase> {};

TEST_P(Building, GivesTheTextCutToItsBufferAndSaysWhetherItIsWhole) {
  const BuildCase& c = GetParam();
  std::vector<char> buffer(c.Limit + 8, '#');  // what lies beyond Limit must stay
  // The text is told only Limit, not the eight guard bytes behind it, so a write past its end
  // changes a '#'.
  BoundedText text{buffer.data(), c.Limit};
  c.Build(text);
  EXPECT_EQ(std::string(text.View()), c.Expected);
  EXPECT_EQ(text.Length, c.Expected.size());
  EXPECT_EQ(text.Whole, c.Whole);
  // With a limit of 0 there is no room even for the terminator, and buffer[0] is already a guard
  // byte.
  if (c.Limit > 0) {
    EXPECT_EQ(buffer[text.Length], '\0');
  }
  for (std::size_t i = c.Limit; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << i;
}

// True means the byte passes unchanged. The lead character itself has to be refused, or a literal
// '%' would look like the start of an escape; here "50%" becomes "50%25".
bool NotPercent(unsigned char c) {
  return c != '%' && c != '\n' && c != '\r';
}

INSTANTIATE_TEST_SUITE_P(
    Text, Building,
    testing::Values(
        BuildCase{"Nothing", 8, [](BoundedText&) {}, "", true},
        BuildCase{"PiecesInOrder", 32,
                  [](BoundedText& t) {
                    t.Add("/proc/");
                    t.SignedNumber(1234);
                    // The view ends before the 'x' and has no terminator there, so its length must
                    // be obeyed.
                    t.Add(std::string_view("/statx", 5));
                    t.Add('!');
                  },
                  "/proc/1234/stat!", true},
        BuildCase{"FillsToOneLessThanItsLimit", 6, [](BoundedText& t) { t.Add("abcde"); }, "abcde",
                  true},
        BuildCase{"CutsWhatDoesNotFit", 6, [](BoundedText& t) { t.Add("abcdef"); }, "abcde", false},
        BuildCase{"StaysCutOnceFull", 6,
                  [](BoundedText& t) {
                    t.Add("abcdefg");
                    // Adding nothing fits, yet it must not turn Whole back to true after the cut.
                    t.Add("");
                    t.Add("h");
                  },
                  "abcde", false},
        BuildCase{"ANumberCutInTheMiddle", 4, [](BoundedText& t) { t.Number(98765); }, "987",
                  false},
        BuildCase{"RoomForTheEndOnly", 1, [](BoundedText& t) { t.Add('x'); }, "", false},
        BuildCase{"NoRoomAtAll", 0, [](BoundedText& t) { t.Add('x'); }, "", false},
        BuildCase{"Numbers", 64,
                  [](BoundedText& t) {
                    t.Number(0);
                    t.Add(' ');
                    t.Number(18446744073709551615ULL);
                    t.Add(' ');
                    t.SignedNumber(-7);
                    t.Add(' ');
                    // Its magnitude does not fit in a long long, so plain negation would overflow.
                    t.SignedNumber(LLONG_MIN);
                  },
                  "0 18446744073709551615 -7 -9223372036854775808", true},
        BuildCase{"ControlBytesAsHex", 64,
                  [](BoundedText& t) { t.AddEscaped("a\x1b\tb\x7f\xff", PrintableByte); },
                  "a\\x1B\\x09b\\x7F\xff", true},
        BuildCase{"PercentLead", 64,
                  [](BoundedText& t) { t.AddEscaped("50%\r\nx", NotPercent, "%"); }, "50%25%0D%0Ax",
                  true},
        // An escape is never cut, and nothing after one that does not fit
        // is added.
        BuildCase{"AnEscapeThatDoesNotFit", 5,
                  [](BoundedText& t) {
                    // The literal is split because \x takes every hex digit that follows, so
                    // "\x01c" would be one byte. Limit 5 leaves two characters after "ab", too few
                    // for the four of the escape; 'c' alone would fit but is left out too.
                    t.AddEscaped(
                        "ab\x01"
                        "c",
                        PrintableByte);
                  },
                  "ab", false},
        BuildCase{"AnEscapeThatJustFits", 7,
                  [](BoundedText& t) {
                    // Two characters, a four-character escape and the terminator make exactly 7,
                    // so only 'c' is lost.
                    t.AddEscaped(
                        "ab\x01"
                        "c",
                        PrintableByte);
                  },
                  "ab\\x01", false},
        BuildCase{"ANameWithANewLine", 64, [](BoundedText& t) { t.AddName("map\n.txt"); },
                  "map\\x0A.txt", true}));

TEST(Text, EscapedTextShowsOnlyWhatATerminalShowsAsItIs) {
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"map.txt", "map.txt"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"new\nline\x7f", "new\\x0Aline\\x7F"},
      {"caf\xc3\xa9 \\ \"", "caf\xc3\xa9 \\ \""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapedText(c.In), c.Out) << c.Out;
  // A caller's own test replaces the default one, so even a space, 0x20, is escaped.
  EXPECT_EQ(EscapedText("a b", [](unsigned char c) { return c != ' '; }), "a\\x20b");
}

TEST(Text, AWrongCommandLineIsOneLineOnStandardErrorAndExitCode2) {
  struct Case {
    const char* Program;
    const char* Text;
    const char* Line;
  } cases[] = {
      {"vurnmap", "unknown option '-q'", "vurnmap: unknown option '-q'; try 'vurnmap --help'\n"},
      {"vurnmap-lint", "", "vurnmap-lint: ; try 'vurnmap-lint --help'\n"},
  };
  for (const Case& c : cases) {
    ChildEnd end = RunChild([&] {
      std::fputs("before", stdout);  // standard output still flushed at the end
      EndOnWrongCommandLine(c.Program, c.Text);
    });
    EXPECT_EQ(end.ExitCode, UsageError) << c.Line;
    EXPECT_EQ(end.Stderr, c.Line);
    EXPECT_EQ(end.Stdout, "before");
  }
}
}  // namespace
