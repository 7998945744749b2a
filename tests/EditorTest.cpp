// The program from its entry to its end on the headless twin, driven by
// keys as a user types them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "pc/TextScreen.h"
#include "support/TestSupport.h"

namespace {
// An arrow key arrives as two codes, a 0 and then one of these scan codes, which is the form that
// Arrow and Arrows put in the queue.
constexpr int Right = 77, Left = 75, Up = 72, Down = 80;

// Each test queues its whole key script first and then calls RunProgram. When the script ends
// while the program still waits for a key, the run returns HeadlessKeysRanOut, so the test can
// look at the screen and the globals as they stood at that moment.
class EditorTest : public testing::Test {
 protected:
  // As a member it is constructed before SetUp runs, so the relative name map.txt written there
  // already falls inside it.
  ScratchDir Dir;
  void SetUp() override {
    ResetProgram();
    // Later expectations rest on these values: minimal score 100, depth 5, a start cell at (0, 0)
    // and two points in row 2. Changing them breaks tests that never mention this line.
    WriteFileBytes("map.txt", MapFileText(100, 5, {"S", "", "   .."}));
  }
  void Arrow(int scan) { HeadlessKeys({0, scan}); }
  // Starts the program and presses Enter at the banner.
  void Start() { HeadlessType("\r"); }
};

TEST_F(EditorTest, BannerTypesTitleAndCreditCentredWithATonePerCharacter) {
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);  // waiting for Enter
  // The title has 14 characters and (80 - 14) / 2 = 33 is its first column, hence 32 blanks. The
  // credit line has 23, and (80 - 23) / 2 rounds down to column 28, hence 27 blanks.
  EXPECT_EQ(ScreenRow(1), std::string(32, ' ') + "VURN map maker");
  // The credit line: 23 characters from column 28 on.
  EXPECT_EQ(ScreenRow(2).substr(0, 27), std::string(27, ' '));
  EXPECT_EQ(ScreenRow(2).substr(27), CreditLine);
  // Columns 28 and 50 are indices 27 and 49 here. Both must be filled and all after them blank,
  // which fixes the length at 23 even if the credit text itself changes.
  EXPECT_NE(TextScreen[1][27].Char, ' ');
  EXPECT_NE(TextScreen[1][49].Char, ' ');
  for (int c = 50; c < 80; ++c) EXPECT_EQ(TextScreen[1][c].Char, ' ') << "column " << c + 1;
  int titleColour = TextScreen[0][32].Colour & 0x0F;
  EXPECT_GE(titleColour, 1);
  EXPECT_LE(titleColour, 15);
  for (int c = 0; c < 23; ++c) EXPECT_EQ(TextScreen[1][27 + c].Colour & 0x0F, 15);
  EXPECT_EQ(TextCursorRow, 3);
  EXPECT_EQ(TextCursorColumn, 1);
  EXPECT_EQ(TextColour & 0x0F, 15);
  // The blanks inside the title count too: 14 + 23 = 37 tones.
  ASSERT_EQ(HeadlessTones.size(), 14u + 23u);
  for (std::size_t i = 0; i < HeadlessTones.size(); ++i) {
    EXPECT_EQ(HeadlessTones[i].Hertz, 500);
    EXPECT_EQ(HeadlessTones[i].LengthMs, 5);
    // Each tone starts exactly when the one before it ends, so the last, number 36, starts at 180
    // ms.
    EXPECT_EQ(HeadlessTones[i].StartMs, static_cast<long>(5 * i));
  }
}

TEST_F(EditorTest, TitleColourComesFromTheClockAndIsNeverBlack) {
  std::set<int> colours;
  // No key is queued, so each run stops at the banner with the title already drawn. The seeds are
  // fixed, which makes the set of colours the same on every run of the test.
  for (uint64_t seed = 0; seed < 200; ++seed) {
    ResetProgram();
    HeadlessSeed = seed * 7919;
    RunProgram();
    int colour = TextScreen[0][32].Colour & 0x0F;
    EXPECT_NE(colour, 0);
    colours.insert(colour);
  }
  // Only the low four bits are kept and 0 is ruled out above, so 15 different values means that
  // each colour from 1 to 15 came up.
  EXPECT_EQ(colours.size(), 15u);
}

TEST_F(EditorTest, EnterLoadsTheMapAndShowsItWithoutACursorBox) {
  Start();
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_TRUE(GraphActive);
  EXPECT_EQ(MinScore, 100);
  EXPECT_EQ(CursorX, 31);  // the key loop's start, whatever start cells there are
  EXPECT_EQ(CursorY, 20);
  EXPECT_EQ(Brush, 0);
  EXPECT_EQ(GraphPixels[5][5], 11);  // the start cross of cell (0, 0)
  // No box around (31, 20): its outer frame would be at x 310..320, y 200..210.
  for (int x = 310; x <= 320; ++x) EXPECT_EQ(GraphPixels[200][x], 0);
  // What was last shown must equal what was drawn, so no drawing may still be pending while the
  // program waits for a key.
  EXPECT_EQ(std::memcmp(HeadlessLastFrame, GraphPixels, sizeof GraphPixels), 0);
}

TEST_F(EditorTest, EditSaveReloadAndQuit) {
  Start();
  Arrow(Right);        // box to (32, 20)
  HeadlessType("2 ");  // block brush, paint
  Arrow(Up);
  HeadlessType("4 ");  // start brush, paint (32, 19)
  HeadlessType("s120\r30\rout.txt\r");
  HeadlessType("q");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_FALSE(GraphActive);

  std::string bytes = ReadFileBytes("out.txt");
  // The header "120 30" with CR LF takes 8 bytes. Each of the 40 rows takes 64 cells and CR LF, 66
  // bytes, which gives 2640.
  ASSERT_EQ(bytes.size(), 8u + 2640u);
  EXPECT_EQ(bytes.substr(0, 8), "120 30\r\n");
  // Cell (x, y) lies at byte 8 + 66 * y + x, so (32, 20) is at 8 + 1320 + 32 = 1360.
  EXPECT_EQ(bytes[8 + 66 * 20 + 32], '#');
  EXPECT_EQ(bytes[8 + 66 * 19 + 32], 'S');
  EXPECT_EQ(bytes[8], 'S');
  EXPECT_EQ(std::string(MapFileName.View()), "out.txt");
  EXPECT_EQ(MinScore, 120);
  // Saving under a new name must leave the file that was loaded as it was.
  EXPECT_EQ(ReadFileBytes("map.txt"), MapFileText(100, 5, {"S", "", "   .."}));
}

TEST_F(EditorTest, SaveDialogShowsItsEightRows) {
  std::vector<std::string> rows(40, std::string(64, ' '));
  // With 57 points i / 64 stays 0, so all of them lie in row 3. The dialog must report this same
  // number.
  for (int i = 0; i < 57; ++i) rows[3 + i / 64][i % 64] = '.';
  WriteFileBytes("map.txt", MapFileText(100, 0, rows));
  Start();
  HeadlessType("s120\r30\rsome name.txt");  // the name not yet ended
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_FALSE(GraphActive);
  EXPECT_EQ(ScreenRow(1), "You are going to save file with following parameters:");
  EXPECT_EQ(ScreenRow(2), "Starting count of points: 57");
  EXPECT_EQ(ScreenRow(3), "Input minimal score to complete level [100]");
  EXPECT_EQ(ScreenRow(4), "120");
  EXPECT_EQ(ScreenRow(5), "Maximum wave-searching depth: (for level3 bots :)");
  EXPECT_EQ(ScreenRow(6), "30");
  EXPECT_EQ(ScreenRow(7), "Where to save?");
  EXPECT_EQ(ScreenRow(8), "some name.txt");
  EXPECT_EQ(ScreenRow(9), "");
  for (int c = 0; c < 20; ++c) EXPECT_EQ(TextScreen[0][c].Colour & 0x0F, 15);
}

TEST_F(EditorTest, NumberAnswersSkipEmptyLinesWrapAndIgnoreTrailingWords) {
  Start();
  // The empty and the blank line are skipped. 65535 does not fit a signed 16-bit number and
  // becomes -1, and the word after the blank is dropped. For the depth, $10 is hexadecimal 16, so
  // -$10 gives -16.
  HeadlessType("s\r   \r65535 points\r-$10\rn.txt\r");
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_EQ(MinScore, -1);
  EXPECT_EQ(ReadFileBytes("n.txt").substr(0, 7), "-1 -16\r");
  EXPECT_TRUE(GraphActive);
  ResetProgram();
  // Here only empty answers follow the s, so the score question is still waiting and its prompt
  // stays on row 3.
  HeadlessType("\rs\r\r\r");
  RunProgram();
  EXPECT_EQ(ScreenRow(3), "Input minimal score to complete level [100]");
}

TEST_F(EditorTest, ReloadAndOpenPutTheCursorOnTheLastStartCell) {
  // The only S stands after six blanks in the fifth line, which is cell (6, 4).
  WriteFileBytes("other.txt", MapFileText(-7, 0, {"", "", "", "", "      S"}));
  Start();
  HeadlessType("r");
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 0);

  ResetProgram();
  Start();
  HeadlessType("oother.txt\r");
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_EQ(CursorX, 6);
  EXPECT_EQ(CursorY, 4);
  EXPECT_EQ(MinScore, -7);
  EXPECT_TRUE(GraphActive);
  EXPECT_EQ(ScreenRow(1), "Input map name:");  // the text screen behind the graphics

  // The reload now reads the opened file.
  WriteFileBytes("other.txt", MapFileText(8, 0, {"S"}));
  HeadlessType("r");
  // EditLoop is entered directly, without ResetProgram or the banner, so the file name and the
  // graphics mode of the run before are still in force. RunProgram would begin again at the
  // banner.
  EXPECT_EQ(HeadlessRun(+[] { EditLoop(); }), HeadlessKeysRanOut);
  EXPECT_EQ(MinScore, 8);
  EXPECT_EQ(CursorX, 0);
}

// The key table: codes typed after Enter, and what they leave behind.
struct KeyCase {
  const char* Name;
  std::vector<int> Codes;
  // Brush counts from 0 while the keys count from 1: '7' gives 6, 'a' gives 9 and 'b' gives 10.
  int16_t X, Y, Brush;
  std::vector<std::tuple<int, int, char>> Cells;  // expected cell codes
  int Exit;                                       // HeadlessKeysRanOut or 0
};

// `count` presses of the arrow with scan code `scan`.
std::vector<int> Arrows(int scan, int count) {
  std::vector<int> codes;
  for (int i = 0; i < count; ++i) codes.insert(codes.end(), {0, scan});
  return codes;
}

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.Name << ": codes";
  for (int code : c.Codes) *os << ' ' << code;
}

// Every case starts at (31, 20) with brush 0. A scan code acts like the character with the same
// number: 72 is Up and 'H', 32 is Alt D and the space, 81 is PgDn and 'Q', 113 is Alt F10 and 'q'.
// After z each further key paints until x, even one with no binding: in {'2', 'z', '3', ...} the
// cell becomes '#' and then 'X'. In the edge case 20 of the 21 presses reach row 0 and the last
// changes nothing.
const KeyCase KeyCases[] = {
    {"left arrow", {0, Left}, 30, 20, 0, {}, HeadlessKeysRanOut},
    {"right arrow", {0, Right}, 32, 20, 0, {}, HeadlessKeysRanOut},
    {"up arrow", {0, Up}, 31, 19, 0, {}, HeadlessKeysRanOut},
    {"down arrow", {0, Down}, 31, 21, 0, {}, HeadlessKeysRanOut},
    {"H K M P move like arrows", {'H', 'K', 'K', 'M', 'P', 'P'}, 30, 21, 0, {}, HeadlessKeysRanOut},
    {"digits choose brushes", {'7'}, 31, 20, 6, {}, HeadlessKeysRanOut},
    {"nine is mon3", {'9'}, 31, 20, 8, {}, HeadlessKeysRanOut},
    {"a and b", {'a', 'b'}, 31, 20, 10, {}, HeadlessKeysRanOut},
    {"capital A B do nothing", {'5', 'A', 'B'}, 31, 20, 4, {}, HeadlessKeysRanOut},
    {"space paints the cursor cell", {'2', ' '}, 31, 20, 1, {{31, 20, '#'}}, HeadlessKeysRanOut},
    {"brush 1 paints a space", {' '}, 31, 20, 0, {{31, 20, ' '}}, HeadlessKeysRanOut},
    {"alt d paints like space", {'6', 0, 32}, 31, 20, 5, {{31, 20, '*'}}, HeadlessKeysRanOut},
    {"z paints at once", {'3', 'z'}, 31, 20, 2, {{31, 20, 'X'}}, HeadlessKeysRanOut},
    {"continuous paint on both cells of a move",
     {'8', 'z', 0, Right},
     32,
     20,
     7,
     {{31, 20, '2'}, {32, 20, '2'}},
     HeadlessKeysRanOut},
    {"x stops continuous paint",
     {'8', 'z', 'x', '5', 0, Right},
     32,
     20,
     4,
     {{31, 20, '2'}, {32, 20, ' '}},
     HeadlessKeysRanOut},
    {"brush key paints at once when continuous",
     {'z', 'a'},
     31,
     20,
     9,
     {{31, 20, '$'}},
     HeadlessKeysRanOut},
    {"unbound codes paint when continuous",
     {'2', 'z', '3', 'Z', 'X', 'S', 'R', 3},
     31,
     20,
     2,
     {{31, 20, 'X'}},
     HeadlessKeysRanOut},
    {"q quits", {'q', 'x'}, 31, 20, 0, {}, 0},
    {"Q quits", {'Q'}, 31, 20, 0, {}, 0},
    {"pgdn quits", {0, 81}, 31, 20, 0, {}, 0},
    {"alt f10 quits", {0, 113}, 31, 20, 0, {}, 0},
    {"quit still paints first", {'2', 'z', '4', 'q'}, 31, 20, 3, {{31, 20, 'S'}}, 0},
    {"edge of the map stops moves", Arrows(Up, 21), 31, 0, 0, {}, HeadlessKeysRanOut},
};

// EditorTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class KeyTableTest : public EditorTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, ActsAsTheTableSays) {
  const KeyCase& c = GetParam();
  Start();
  for (int code : c.Codes) HeadlessKeys({code});
  EXPECT_EQ(RunProgram(), c.Exit);
  EXPECT_EQ(CursorX, c.X);
  EXPECT_EQ(CursorY, c.Y);
  EXPECT_EQ(Brush, c.Brush);
  for (auto [x, y, code] : c.Cells)
    EXPECT_EQ(Map[y][x], static_cast<CellCode>(code)) << x << "," << y;
}

// The case names hold blanks, which gtest does not accept in a test name, so they go through
// TestCaseName.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST_F(EditorTest, MovesStopAtEveryEdge) {
  Start();
  // More presses than the map has columns or rows, so a cursor that wrapped round would not end at
  // 0.
  for (int i = 0; i < 70; ++i) Arrow(Left);
  for (int i = 0; i < 50; ++i) Arrow(Up);
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 0);
  // The box stands at (0, 0): its outer frame on pixel row 0 and column 0.
  EXPECT_EQ(GraphPixels[0][10], 5);
  EXPECT_EQ(GraphPixels[10][0], 5);

  ResetProgram();
  WriteFileBytes("map.txt", MapFileText(100, 5, {}));
  Start();
  for (int i = 0; i < 70; ++i) Arrow(Right);
  for (int i = 0; i < 50; ++i) Arrow(Down);
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_EQ(CursorX, 63);
  EXPECT_EQ(CursorY, 39);
  // The box on (63, 39): its outer frame on pixel row 400, its inner one on
  // column 639 (the outer one at column 640 is clipped away).
  EXPECT_EQ(GraphPixels[400][630], 5);
  // Cell (63, 39) spans columns 630 to 640 and the screen ends at 639. Row 395 is half way down
  // the cell, where only the side of the box is met, and column 638 shows that this line is one
  // pixel wide.
  EXPECT_EQ(GraphPixels[395][639], 5);
  EXPECT_EQ(GraphPixels[395][638], 0);
}

TEST_F(EditorTest, FailuresStopWithTheirNumbersInTheirModes) {
  // A number answer that is no numeral: 106, in text mode, no file written.
  ResetProgram();
  // The x touches the digits, so the answer is no numeral; in "65535 points" a blank ends the
  // number first.
  HeadlessType("\rs12x\r");
  EXPECT_EQ(RunProgram(), 106);
  EXPECT_FALSE(GraphActive);
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()),
            "Runtime error 106 at 1E82:00D9.\r\n");

  // Opening a file that does not exist: 2, on the graphics screen.
  ResetProgram();
  HeadlessType("\romissing.txt\r");
  EXPECT_EQ(RunProgram(), 2);
  // The opened file is read after the return to graphics mode, whereas a save writes its file
  // while the text screen is still up.
  EXPECT_TRUE(GraphActive);

  // Saving into a missing directory: 3, in text mode.
  ResetProgram();
  HeadlessType("\rs1\r2\rnodir/x.txt\r");
  EXPECT_EQ(RunProgram(), 3);
  EXPECT_FALSE(GraphActive);

  // A reload of a file that has gone: 2, in graphics mode.
  ResetProgram();
  HeadlessType("\r");
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  std::filesystem::remove("map.txt");
  HeadlessType("r");
  EXPECT_EQ(HeadlessRun(+[] { EditLoop(); }), 2);
  EXPECT_TRUE(GraphActive);
  // map.txt was removed above, so an empty directory proves that none of the failed runs left a
  // file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 0);
}

TEST_F(EditorTest, ExitCodesAndMessagesInAChildProcess) {
  HeadlessType("\rq");
  EXPECT_EQ(RunProgramInChild().ExitCode, 0);

  std::filesystem::remove("map.txt");
  ResetProgram();
  HeadlessType("\r");
  ChildEnd missing = RunProgramInChild();
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(missing.Stdout, "Runtime error 002 at 1A2C:0046.\r\n");

  ResetProgram();
  // No Enter is queued, so the break meets the program at the banner.
  HeadlessKeys({'a', 'b', ScriptBreak});
  ChildEnd broken = RunProgramInChild();
  EXPECT_EQ(broken.ExitCode, 255);
  EXPECT_EQ(broken.Stdout, "^C\r\n");
}

TEST_F(EditorTest, BreakInTheKeyLoopDropsWaitingKeys) {
  Start();
  // If the keys queued before the break were still acted on, the space would paint '#' at (31, 20)
  // and q would end the run with 0 instead of 255.
  HeadlessKeys({'2', ScriptIdle, ' ', 'q', ScriptBreak});
  EXPECT_EQ(RunProgram(), 255);
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()), "^C\r\n");
  EXPECT_EQ(Map[20][31], ' ');
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(EditorTest, GraphicsThatCannotBeEnteredStopsAtTheFirstDrawing) {
  Start();
  HeadlessGraphicsFails = true;
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()),
            "BGI Error: Graphics not initialized (use InitGraph)\r\n");
  // The banner leaves the cursor on row 3 and Enter moves it down one, so the message lands on row
  // 4.
  EXPECT_EQ(ScreenRow(4), "BGI Error: Graphics not initialized (use InitGraph)");
}

TEST_F(EditorTest, TypedNamesKeepBlanksAndDotsAndOnly79CharactersReachTheDisk) {
  Start();
  HeadlessType("s1\r2\r my map..txt \r");
  // The 140 characters are cut twice: the typed line keeps 126, which MapFileName holds, and the
  // file on disk gets the first 79.
  HeadlessType("s1\r2\r" + std::string(140, 'L') + "\r");
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  EXPECT_TRUE(std::filesystem::exists(" my map..txt "));
  EXPECT_EQ(MapFileName.Length, 126);  // a typed line holds at most 126
  EXPECT_TRUE(std::filesystem::exists(std::string(79, 'L')));
}

TEST_F(EditorTest, KeysTypedDuringADialogWaitInOrder) {
  Start();
  // Everything is typed at once, before the program reads any of it.
  HeadlessType("s1\r2\rx.txt\r2 q");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Map[20][31], '#');
  EXPECT_EQ(ReadFileBytes("x.txt").substr(0, 5), "1 2\r\n");
}
}  // namespace
