// The text console, line input and the banner's centring.
#include <gtest/gtest.h>

#include "backends/headless/Headless.h"
#include "pc/Backend.h"
#include "pc/TextScreen.h"
#include "support/TestSupport.h"
#include "textmode/Banner.h"

namespace {
// Writes text or queues keys, then reads back rows, cursor, colours, tones and, in one test,
// composed pixels. The console's state is global, so the fixture calls ResetProgram before each
// test, and the parameterised suites inherit that. Keys must be queued before the call that reads
// them. Tests that expect a stop go through HeadlessRun, which returns the stop's number.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { ResetProgram(); }
};

TEST_F(ConsoleTest, WritesWrapAfterColumn80AndScrollAtTheBottom) {
  WriteText(std::string(85, 'a'));
  EXPECT_EQ(ScreenRow(1), std::string(80, 'a'));
  EXPECT_EQ(ScreenRow(2), "aaaaa");
  EXPECT_EQ(TextCursorColumn, 6);
  ClearScreen();
  for (int i = 1; i <= 26; ++i) WriteLine(static_cast<long>(i));
  EXPECT_EQ(ScreenRow(1), "3");
  EXPECT_EQ(ScreenRow(24), "26");
  EXPECT_EQ(ScreenRow(25), "");
  EXPECT_EQ(TextCursorRow, 25);
  WriteText(-32768L);
  EXPECT_EQ(ScreenRow(25), "-32768");
}

TEST_F(ConsoleTest, PositionsOffTheScreenAreIgnoredAndColoursApplyToLaterText) {
  CursorToColumn(10, 5);
  CursorToColumn(0, 5);
  CursorToColumn(81, 5);
  CursorToColumn(10, 26);
  EXPECT_EQ(TextCursorColumn, 10);
  EXPECT_EQ(CurrentRow(), 5);
  WriteText('x');
  SetTextColour(12);
  WriteText('y');
  // The array counts from 0, so column 10 of row 5 is [4][9]. Each cell keeps its own colour: the
  // x stays 0x07 after the change to 12.
  EXPECT_EQ(TextScreen[4][9].Colour, 0x07);
  EXPECT_EQ(TextScreen[4][10].Colour, 0x0C);
}

struct LineCase {
  const char* Name;
  std::vector<int> Keys;  // ends with Enter
  std::string Line;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  std::string keys;
  for (int k : c.Keys) keys += static_cast<char>(k);
  *os << c.Name << ": keys " << QuotedBytes(keys) << " give " << QuotedBytes(c.Line);
}

// Scan codes 72 and 75 are also the letters H and K: unless each is dropped with its leading 0,
// that case would give "aHKb". In the Ctrl+F case the typed P stands for the first letter and
// "revious" is copied after it.
const LineCase LineCases[] = {
    {"plain", {'a', 'b', 13}, "ab"},
    {"backspace", {'a', 'b', 8, 'c', 13}, "ac"},
    {"ctrl s erases one", {'a', 'b', 19, 13}, "a"},
    {"backspace on an empty line", {8, 'x', 13}, "x"},
    {"esc erases the line", {'a', 'b', 27, 'c', 13}, "c"},
    {"ctrl a erases the line", {'a', 'b', 1, 13}, ""},
    {"ctrl d retypes one of the previous line", {4, 4, 13}, "pr"},
    {"ctrl f retypes the rest of the previous line", {'P', 6, 13}, "Previous"},
    {"keys without a character are dropped with their scan code",
     {'a', 0, 72, 0, 75, 'b', 13},
     "ab"},
    {"ctrl z and other controls are ignored", {'a', 26, 2, 9, 7, 'b', 13}, "ab"},
    {"blanks are kept", {' ', 'a', ' ', ' ', 13}, " a  "},
};

class ReadLineTest : public ConsoleTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, EditsTheLine) {
  // This line is read and dropped first, which gives Ctrl+D and Ctrl+F something to recall. It
  // takes row 1, so the edited line shows on row 2.
  HeadlessType("previous\r");
  for (int k : GetParam().Keys) HeadlessKeys({k});
  char text[255];
  ReadLineDrop();
  int n = ReadLineText(text, 255);
  EXPECT_EQ(std::string(text, n), GetParam().Line);
  // The expected row loses its trailing blanks: " a  " becomes " a". For an empty line
  // find_last_not_of gives npos, and npos + 1 wraps to 0, so substr returns nothing.
  EXPECT_EQ(ScreenRow(2), GetParam().Line.substr(0, GetParam().Line.find_last_not_of(' ') + 1));
  EXPECT_EQ(TextCursorRow, 3);
  EXPECT_EQ(TextCursorColumn, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadLineTest, testing::ValuesIn(LineCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST_F(ConsoleTest, ALineHoldsAtMost126CharactersAndTheCallerTakesItsLimit) {
  // Four of the 130 characters are lost and do not spill into the next read, which starts at the
  // first m.
  HeadlessType(std::string(130, 'n') + "\r" + std::string(100, 'm') + "\r");
  char text[255];
  EXPECT_EQ(ReadLineText(text, 255), 126);
  EXPECT_EQ(ReadLineText(text, 79), 79);
  EXPECT_EQ(std::string(text, 79), std::string(79, 'm'));
}

TEST_F(ConsoleTest, IntegersFollowTheNumberRuleAcrossEmptyLines) {
  // The first read passes over two blank lines and stops at the blank after 12. $1F is 16 + 15 =
  // 31. In -7x a letter touches the digits, which is error 106.
  HeadlessType("\r  \r12 apples\r$1F\r-7x\r");
  EXPECT_EQ(ReadLineInteger(), 12);
  EXPECT_EQ(ReadLineInteger(), 31);
  EXPECT_EQ(ScreenRow(3), "12 apples");
  EXPECT_EQ(HeadlessRun(+[] { ReadLineInteger(); }), 106);
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()),
            "Runtime error 106 at 1E82:00D9.\r\n");
}

TEST_F(ConsoleTest, BreakIsNoticedAtTheNextWrite) {
  // The flag is tested before the text is drawn, so row 1 holds ^C and nothing of the word.
  BreakPending = 1;
  EXPECT_EQ(HeadlessRun(+[] { WriteText("never"); }), 255);
  EXPECT_EQ(ScreenRow(1), "^C");
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()), "^C\r\n");
}

// TypeLine of a text of `Length` characters from column 5 of row 3.
struct CentreCase {
  int Length;
  int StartColumn;  // where its first character shows
};

void PrintTo(const CentreCase& c, std::ostream* os) {
  *os << c.Length << " characters from column " << c.StartColumn;
}

class CentreTest : public ConsoleTest, public testing::WithParamInterface<CentreCase> {};

// The expected columns follow (80 - Length) / 2 without its fraction: 23 gives 57 / 2 = 28, and 78
// gives 1. 79 gives 0 and 200 gives -60, both off the screen.
TEST_P(CentreTest, TypeLineCentresByTheTruncatingRule) {
  const CentreCase& c = GetParam();
  CursorToColumn(5, 3);
  TypeLine(std::string(c.Length, 'w'));
  EXPECT_EQ(static_cast<int>(ScreenRow(3).find('w')) + 1, c.StartColumn);
  EXPECT_EQ(HeadlessTones.size(), static_cast<std::size_t>(c.Length));
  EXPECT_EQ(TextCursorColumn, 1);
}

// 79 characters and more give a column off the screen: the text begins
// where the cursor stood.
INSTANTIATE_TEST_SUITE_P(Lengths, CentreTest,
                         testing::Values(CentreCase{1, 39}, CentreCase{14, 33}, CentreCase{23, 28},
                                         CentreCase{78, 1}, CentreCase{79, 5}, CentreCase{200, 5}),
                         [](const auto& info) {
                           return TestCaseName("length " + std::to_string(info.param.Length));
                         });

TEST_F(ConsoleTest, TypeLineOfAnEmptyTextOnlyEndsTheLine) {
  CursorToColumn(5, 3);
  TypeLine("");
  EXPECT_EQ(ScreenRow(3), "");
  EXPECT_EQ(TextCursorRow, 4);
  EXPECT_EQ(TextCursorColumn, 1);
  EXPECT_TRUE(HeadlessTones.empty());
}

TEST_F(ConsoleTest, TextScreenFramesShowCellsAndTheCursor) {
  SetTextColour(14);
  WriteText('#');
  static uint8_t frame[480][640];
  ComposeFrame(frame);
  // Character column 1, row 1 is the 8 x 16 pixels from (0, 40): the font's
  // "#" with every row doubled. The cursor now stands at column 2, shown as
  // an underline in the text colour on the two bottom rows of its cell.
  const char* shown[] = {
      "..#.#...........", "..#.#...........", ".#####..........", ".#####..........",
      "..#.#...........", "..#.#...........", "..#.#...........", "..#.#...........",
      ".#####..........", ".#####..........", "..#.#...........", "..#.#...........",
      "................", "................", "........########", "........########",
  };
  for (int y = 0; y < 16; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) {
      uint8_t v = frame[40 + y][x];
      // A question mark stands for any value but the text colour and black, so a stray colour
      // fails the comparison.
      row += v == 14 ? '#' : v == 0 ? '.' : '?';
    }
    EXPECT_EQ(row, shown[y]) << "pixel row " << 40 + y;
  }
  // The bands above and below the 25 rows stay black.
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(frame[39][x], 0);
    EXPECT_EQ(frame[440][x], 0);
  }
}
}  // namespace
