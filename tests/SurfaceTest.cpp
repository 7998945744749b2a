// The drawing operations, pixel for pixel, and their clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "pc/Surface.h"
#include "pc/TextScreen.h"
#include "support/TestSupport.h"

namespace {
using Pixels = std::set<std::pair<int, int>>;

// The pixels of the surface that are not colour 0, with their colours.
std::map<std::pair<int, int>, int> LitPixels() {
  // Keyed by (x, y), the order the expected sets use, although GraphPixels is indexed by row
  // first. The whole surface is scanned, so a stray pixel anywhere is found.
  std::map<std::pair<int, int>, int> lit;
  for (int y = 0; y < GraphHeight; ++y)
    for (int x = 0; x < GraphWidth; ++x)
      if (GraphPixels[y][x] != 0) lit[{x, y}] = GraphPixels[y][x];
  return lit;
}

// Both corners are included, so Box(10, 20, 13, 22) holds 4 x 3 = 12 pixels. The corners must be
// in order; swapped ones give an empty set.
Pixels Box(int x1, int y1, int x2, int y2) {
  Pixels p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
  return p;
}

// Pixels from a little picture: '#' set, anything else not, top-left at (x, y).
Pixels Picture(int x, int y, std::initializer_list<const char*> rows) {
  Pixels p;
  int r = 0;
  for (const char* row : rows) {
    for (int c = 0; row[c]; ++c)
      if (row[c] == '#') p.insert({x + c, y + r});
    ++r;
  }
  return p;
}

struct DrawCase {
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they act on the
  // global drawing state alone.
  void (*Draw)();
  Pixels Expected;  // the pixels in colour 9, all else stays 0
};

// Prints the number of pixels, because the full set would bury the name of the case.
void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.Name << " (" << c.Expected.size() << " pixels)";
}

const DrawCase DrawCases[] = {
    {"bar includes its corners",
     [] {
       SetFillStyle(1, 9);
       Bar(10, 20, 13, 22);
     },
     Box(10, 20, 13, 22)},
    {"bar with corners swapped",
     [] {
       SetFillStyle(1, 9);
       Bar(13, 22, 10, 20);
     },
     Box(10, 20, 13, 22)},
    {"bar clipped at the edges",
     [] {
       SetFillStyle(1, 9);
       // Columns end at 639 and rows at 479, so of the 4 x 4 pixels asked for 3 x 3 remain.
       Bar(637, 477, 640, 480);
     },
     Box(637, 477, 639, 479)},
    {"bar off the surface",
     [] {
       SetFillStyle(1, 9);
       Bar(-5, -5, -1, -1);
     },
     {}},
    {"line rel (0,0) sets one pixel",
     [] {
       SetColor(9);
       MoveTo(7, 8);
       LineRel(0, 0);
     },
     {{7, 8}}},
    {"line rel sets both ends",
     [] {
       SetColor(9);
       MoveTo(1, 1);
       LineRel(3, 3);
     },
     {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"line rel moves the position",
     [] {
       SetColor(9);
       MoveTo(1, 1);
       LineRel(2, 0);
       // Starts where the line before it ended, at (3, 1), so the shared corner appears once in
       // the expected set.
       LineRel(0, 2);
     },
     {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
    {"cross line clipped at column 640",
     [] {
       SetColor(9);
       MoveTo(631, 1);
       // The end would be (640, 10), one column too far; the nine points before it must stay where
       // the full line has them.
       LineRel(9, 9);
     },
     {{631, 1}, {632, 2}, {633, 3}, {634, 4}, {635, 5}, {636, 6}, {637, 7}, {638, 8}, {639, 9}}},
    {"rectangle outline",
     [] {
       SetColor(9);
       Rectangle(2, 3, 5, 6);
     },
     Picture(2, 3, {"####", "#..#", "#..#", "####"})},
    {"rectangle clipped",
     [] {
       SetColor(9);
       // The right side at 640 and the bottom at 480 fall away. They must not be moved in to the
       // edge, which would light (639, 479).
       Rectangle(638, 478, 640, 480);
     },
     Picture(638, 478, {"##", "#."})},
    {"circle radius 1",
     [] {
       SetColor(9);
       // The picture's corner is the centre less the radius, 10 - 1 = 9, here and in the two
       // circles below.
       Circle(10, 10, 1);
     },
     Picture(9, 9, {".#.", "#.#", ".#."})},
    {"circle radius 2",
     [] {
       SetColor(9);
       Circle(10, 10, 2);
     },
     Picture(8, 8, {".###.", "#...#", "#...#", "#...#", ".###."})},
    {"circle radius 3",
     [] {
       SetColor(9);
       Circle(10, 10, 3);
     },
     Picture(7, 7, {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."})},
    {"colour 25 keeps its low bits",
     [] {
       // 25 is 16 + 9, so its low four bits give the 9 that the test expects of every case.
       SetColor(25);
       MoveTo(0, 0);
       LineRel(0, 0);
     },
     {{0, 0}}},
};

// Also used by the TEST_F cases below, which must not call GetParam, since they have no row.
class SurfaceTest : public testing::TestWithParam<DrawCase> {
 protected:
  void SetUp() override {
    // The surface, colours and position are global, so each test starts from a reset. Graphics
    // must be on before anything is drawn, because a drawing call without it ends the program.
    ResetProgram();
    StartGraphics();
  }
};

TEST_P(SurfaceTest, DrawsExactlyThesePixels) {
  GetParam().Draw();
  std::map<std::pair<int, int>, int> expected;
  for (auto pixel : GetParam().Expected) expected[pixel] = 9;
  // Comparing the maps catches missing pixels, extra ones and wrong colours at once.
  EXPECT_EQ(LitPixels(), expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, SurfaceTest, testing::ValuesIn(DrawCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST_F(SurfaceTest, ColoursPast15DrawTheirLowFourBits) {
  const int colours[][2] = {{16, 0}, {17, 1}, {18, 2}, {15, 15}};
  for (auto [given, drawn] : colours) {
    // Colour 16 draws as 0, which could not be seen on an empty surface, so each round starts from
    // a background of 7 that no case draws.
    std::memset(GraphPixels, 7, sizeof GraphPixels);
    SetColor(given);
    Rectangle(0, 0, 3, 3);
    EXPECT_EQ(GraphPixels[0][0], drawn) << given;
  }
}

TEST_F(SurfaceTest, TextSetsOnlyTheGlyphPixelsInTheDrawingColour) {
  // A background other than 0 shows whether the text paints the gaps in its glyphs; it must leave
  // them alone.
  std::memset(GraphPixels, 4, sizeof GraphPixels);
  SetColor(14);
  OutTextXY(100, 50, "A%");
  // The font's "A" and "%" side by side from (100, 50); every other pixel
  // keeps its colour 4.
  const char* shown[] = {
      "..###....##...#.",  //
      ".#...#...##..#..",  //
      ".#...#......#...",  //
      ".#####.....#....",  //
      ".#...#....#..##.",  //
      ".#...#...#...##.",  //
      "................",  //
      "................",  //
  };
  for (int y = 0; y < 8; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) {
      uint8_t v = GraphPixels[50 + y][100 + x];
      // A "?" marks a pixel that is neither the text's 14 nor the background's 4, so a wrong
      // colour cannot pass for either.
      row += v == 14 ? '#' : v == 4 ? '.' : '?';
    }
    EXPECT_EQ(row, shown[y]) << "row " << y;
  }
  // The pixel just above the text and the one just past its right edge, 100 + 2 * 8 = 116, must be
  // untouched.
  EXPECT_EQ(GraphPixels[49][100], 4);
  EXPECT_EQ(GraphPixels[50][116], 4);
  // Glyphs are 8 x 8, so from (636, 476) only 4 columns and 4 rows of the first "M" fit, and the
  // second starts at column 644, outside.
  OutTextXY(636, 476, "MM");  // clipped, and no crash
  EXPECT_EQ(GraphPixels[479][639], 4);
}

TEST_F(SurfaceTest, InitGraphSetsTheDefaultsAgain) {
  SetColor(3);
  SetFillStyle(1, 4);
  MoveTo(100, 100);
  StartGraphics();
  // Nothing is set after the second StartGraphics, so this point shows the default position (0, 0)
  // and drawing colour 15, and the bar the default fill colour 15. Pixel (100, 100) stays 0
  // because the earlier MoveTo no longer counts.
  LineRel(0, 0);
  Bar(5, 5, 5, 5);
  EXPECT_EQ(GraphPixels[0][0], 15);
  EXPECT_EQ(GraphPixels[5][5], 15);
  EXPECT_EQ(GraphPixels[100][100], 0);
}

TEST(GraphicsMode, DrawingWithoutGraphicsStopsWithExitCode1) {
  ResetProgram();
  // SetColor ends the process here, so it runs in a child and the test reads the exit code and
  // output from outside.
  ChildEnd r = RunChild([] { SetColor(1); });
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stdout, "BGI Error: Graphics not initialized (use InitGraph)\r\n");
}

TEST(GraphicsMode, RestoreCrtModeGivesABlankTextScreenWithTheCursorTopLeft) {
  ResetProgram();
  StartGraphics();
  RestoreCrtMode();
  EXPECT_FALSE(GraphActive);
  EXPECT_EQ(TextCursorRow, 1);
  EXPECT_EQ(TextCursorColumn, 1);
  // Rows count from 1, like the cursor, and a blank row reads back as an empty string.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), "");
}
}  // namespace
