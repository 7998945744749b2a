// The number rule shared by the map file and the keyboard.
#include <gtest/gtest.h>

#include <string>

#include "runtime/NumberRule.h"
#include "support/TestSupport.h"

namespace {
// Feeds ReadNumber from memory. Position moves only in Take, so after a read the bytes from
// Position on are what was left unread.
struct StringSource {
  std::string Bytes;
  std::size_t Position = 0;
  int Peek() const {
    // The cast keeps bytes from 0x80 up positive where char is signed: \x80 comes out as 128, not
    // -128.
    return Position < Bytes.size() ? static_cast<uint8_t>(Bytes[Position]) : EndOfSource;
  }
  void Take() { ++Position; }
};

struct NumberCase {
  const char* Name;
  // A std::string, since an input may hold a zero byte; such a row has to give its length, as the
  // one with "\x00" does.
  std::string Input;
  bool Valid;
  int16_t Value;
  std::string Left;  // what stays unread
};

// gtest finds this by argument-dependent lookup, so it stays in the namespace of NumberCase.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.Name << ": " << QuotedBytes(c.Input);
  if (c.Valid)
    *os << " reads " << c.Value;
  else
    *os << " is no numeral";
}

// As long as the longest run that is read: a "5" after it stays unread, and after 31 zeros "12"
// gives its 1 and leaves the 2.
const std::string Zeros32(32, '0');

// The value kept is the low 16 bits, signed: 2147483647 is 0x7FFFFFFF, whose low half 0xFFFF reads
// as -1. Decimal has to fit a signed 32-bit number, while hex may go up to $FFFFFFFF. "\x1a"
// stands apart from "12" because a hex escape would take the digits in as well.
const NumberCase Cases[] = {
    {"plain", "12", true, 12, ""},
    {"blanks and line ends before", " \t\r\n\r\n  12 rest", true, 12, " rest"},
    {"control bytes are blanks", std::string("\x01\x1f\x00", 3) + "7", true, 7, ""},
    {"plus and leading zeros", "+007", true, 7, ""},
    {"minus", "-25", true, -25, ""},
    {"hex", "$1F", true, 31, ""},
    {"hex lower case", "$1f\r\n", true, 31, "\r\n"},
    {"negative hex", "-$10", true, -16, ""},
    {"low 16 bits of 65535", "65535", true, -1, ""},
    {"32768 wraps", "32768", true, -32768, ""},
    {"65536 wraps to 0", "65536", true, 0, ""},
    {"largest 32-bit", "2147483647", true, -1, ""},
    {"smallest 32-bit", "-2147483648", true, 0, ""},
    {"past largest 32-bit", "2147483648", false, 0, ""},
    {"past smallest 32-bit", "-2147483649", false, 0, ""},
    {"hex at 32 bits", "$FFFFFFFF", true, -1, ""},
    {"hex past 32 bits", "$100000000", false, 0, ""},
    {"long zero run cut at 32", Zeros32 + "5", true, 0, "5"},
    {"run cut after 32nd byte", std::string(31, '0') + "12", true, 1, "2"},
    {"empty source", "", true, 0, ""},
    {"only blanks", "  \r\n ", true, 0, ""},
    {"26 before the number",
     "  \x1a"
     "12",
     true, 0,
     "\x1a"
     "12"},
    {"26 ends a run", "12\x1a", true, 12, "\x1a"},
    {"letters after digits", "12abc", false, 0, ""},
    {"letters", "abc", false, 0, ""},
    {"lone minus", "-", false, 0, ""},
    {"lone plus", "+ 5", false, 0, " 5"},
    {"lone dollar", "$", false, 0, ""},
    {"sign and dollar only", "-$", false, 0, ""},
    {"dollar with non-hex", "$1G", false, 0, ""},
    {"two signs", "--1", false, 0, ""},
    {"high bytes belong to the run", "1\x80", false, 0, ""},
    {"blank ends the run", "1 2", true, 1, " 2"},
};

class NumberRuleTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberRuleTest, ReadsByTheRule) {
  const NumberCase& c = GetParam();
  StringSource source{c.Input};
  // No row expects 12345, so a read that succeeds without storing a value fails the test.
  int16_t value = 12345;
  bool valid = ReadNumber(source, value);
  EXPECT_EQ(valid, c.Valid);
  if (c.Valid) {
    EXPECT_EQ(value, c.Value);
  }
  // For an invalid row an empty Left means the position is not checked; "+ 5" does check that " 5"
  // remains.
  if (c.Valid || !c.Left.empty()) {
    EXPECT_EQ(source.Bytes.substr(source.Position), c.Left);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NumberRuleTest, testing::ValuesIn(Cases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });
}  // namespace

namespace {
// The value a numeral was written as, before its low 16 bits are kept.
TEST(NumberRuleExact, GivesTheValueWrittenBesideTheOneKept) {
  struct Exact {
    std::string Input;
    int16_t Kept;
    // 64 bits wide, since $FFFFFFFF is 4294967295 here while Kept is -1.
    int64_t Written;
  };
  const Exact cases[] = {{"65537", 1, 65537},
                         {"-$10", -16, -16},
                         {"65535", -1, 65535},
                         {"-2147483648", 0, -2147483648LL},
                         {"$FFFFFFFF", -1, 0xFFFFFFFFLL},
                         {"+007", 7, 7},
                         {"", 0, 0}};  // the end of the source reads 0
  for (const Exact& c : cases) {
    SCOPED_TRACE(c.Input);
    StringSource source{c.Input};
    int16_t value = 99;
    int64_t exact = 99;
    ASSERT_TRUE(ReadNumber(source, value, &exact));
    EXPECT_EQ(value, c.Kept);
    EXPECT_EQ(exact, c.Written);
    // The 0 for no input comes from the source ending, and ParseNumeral takes bytes and a length,
    // not a source.
    if (c.Input.empty()) continue;
    int16_t parsed = 99;
    int64_t parsedExact = 99;
    ASSERT_TRUE(ParseNumeral(reinterpret_cast<const uint8_t*>(c.Input.data()),
                             static_cast<int>(c.Input.size()), parsed, &parsedExact));
    EXPECT_EQ(parsedExact, c.Written);
  }
}
}  // namespace
