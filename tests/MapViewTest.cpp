// The map view's pixels: glyphs, the legend, the cursor box.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/MapView.h"
#include "map/MapModel.h"
#include "platform/Font.h"
#include "platform/Graph.h"
#include "platform/Headless.h"

namespace {
class MapViewTest : public testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    int16_t d = 9, m = 2;
    InitGraph(d, m, "");
    std::memset(Map, ' ', sizeof Map);
    CursorX = 31;
    CursorY = 20;
    Brush = 0;
  }
  // The 11 x 11 square of cell (x, y) as text: '.' for 0, else a hex digit.
  static std::vector<std::string> Square(int x, int y) {
    std::vector<std::string> rows;
    for (int r = 0; r <= 10; ++r) {
      std::string row;
      for (int c = 0; c <= 10; ++c) {
        int px = 10 * x + c, py = 10 * y + r;
        uint8_t v = (px < 640 && py < 480) ? GraphPixels[py][px] : 0;
        row += v == 0 ? '.' : "0123456789ABCDEF"[v];
      }
      rows.push_back(row);
    }
    return rows;
  }
};

struct GlyphCase {
  char Code;
  std::vector<std::string> Square;  // after DrawCell of cell (5, 5) on a clear map
};

std::vector<std::string> TextGlyph(char c) {
  std::vector<std::string> rows(11, std::string(11, '.'));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (Font8x8[static_cast<uint8_t>(c)][y] & (0x80 >> x)) rows[2 + y][2 + x] = 'F';
  return rows;
}

const std::vector<std::string> Empty(11, std::string(11, '.'));

const GlyphCase GlyphCases[] = {
    {'#',
     {"...........", "..FFFFFFF..", ".FFFFFFFFF.", ".FFFFFFFFF.", ".FFFFFFFFF.", ".FFFFFFFFF.",
      ".FFFFFFFFF.", ".FFFFFFFFF.", ".FFFFFFFFF.", "..FFFFFFF..", "..........."}},
    {'X',
     {"...........", ".D.......D.", "..D.....D..", "...D...D...", "....D.D....", ".....D.....",
      "....D.D....", "...D...D...", "..D.....D..", ".D.......D.", "D.........D"}},
    {'S',
     {"...........", ".B.......B.", "..B.....B..", "...B...B...", "....B.B....", ".....B.....",
      "....B.B....", "...B...B...", "..B.....B..", ".B.......B.", "B.........B"}},
    {'.',
     {"...........", "...........", "...........", "....AAA....", "...A.A.A...", "...AA.AA...",
      "...A.A.A...", "....AAA....", "...........", "...........", "..........."}},
    {'*',
     {"...........", "...........", "....AAA....", "...AAAAA...", "..AA.A.AA..", "..AAA.AAA..",
      "..AA.A.AA..", "...AAAAA...", "....AAA....", "...........", "..........."}},
    {'1', TextGlyph('1')},
    {'2', TextGlyph('2')},
    {'3', TextGlyph('3')},
    {'$', TextGlyph('$')},
    {'%', TextGlyph('%')},
    {' ', Empty},
    {'\0', Empty},
    {'S' + 1, Empty},
    {static_cast<char>(200), Empty},
};

class GlyphTest : public MapViewTest, public testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphTest, DrawsTheGlyphAfterTheErase) {
  std::memset(GraphPixels, 7, sizeof GraphPixels);  // the erase must cover all 11 x 11
  Map[5][5] = static_cast<CellCode>(GetParam().Code);
  DrawCell(5, 5);
  EXPECT_EQ(Square(5, 5), GetParam().Square);
  EXPECT_EQ(GraphPixels[49][50], 7);  // nothing outside the square
  EXPECT_EQ(GraphPixels[50][61], 7);
}

INSTANTIATE_TEST_SUITE_P(Codes, GlyphTest, testing::ValuesIn(GlyphCases),
                         [](const testing::TestParamInfo<GlyphCase>& info) {
                           return "code" + std::to_string(static_cast<uint8_t>(info.param.Code));
                         });

TEST_F(MapViewTest, LegendEntriesAtTheirPlacesInTheirColours) {
  DrawScreen();
  struct Entry {
    const char* Text;
    int X, Y, Colour;
  } entries[] = {
      {"1[clear]", 5, 410, 5},
      {"2[block]", 75, 410, 9},
      {"3[exit]", 145, 410, 10},
      {"4[start]", 205, 410, 11},
      {"5[point]", 275, 410, 12},
      {"6[meater]", 345, 410, 13},
      {"7[monster1]", 425, 410, 14},
      {"8[mon2]", 520, 410, 15},
      {"9[mon3]", 580, 410, 8},
      {"A[key] B[door]", 5, 420, 15},
      {"S[ave map] | R[eload map] | Q[uit] | Space[draw item] | arrow keys :-)", 5, 430, 15},
      {"O[pen map]", 5, 460, 15},
  };
  uint8_t expected[480][640] = {};
  for (const Entry& e : entries)
    for (int i = 0; e.Text[i]; ++i)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (Font8x8[static_cast<uint8_t>(e.Text[i])][y] & (0x80 >> x))
            expected[e.Y + y][e.X + 8 * i + x] = static_cast<uint8_t>(e.Colour);
  EXPECT_EQ(std::memcmp(&GraphPixels[401][0], &expected[401][0], 640 * 79), 0);
}

TEST_F(MapViewTest, BoxColourFollowsTheBrushWithLowBitsPast15) {
  const int colours[] = {5, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2};
  for (int16_t brush = 0; brush < 11; ++brush) {
    std::memset(GraphPixels, 7, sizeof GraphPixels);
    Brush = brush;
    CursorX = 31;
    CursorY = 20;
    MoveCursor(10, 10);
    EXPECT_EQ(GraphPixels[100][100], colours[brush]) << brush;  // outer frame
    EXPECT_EQ(GraphPixels[109][101], colours[brush]) << brush;  // inner frame
    EXPECT_EQ(GraphPixels[105][105], 7);  // the new cell itself is not redrawn
  }
}

TEST_F(MapViewTest, MovingRedrawsTheOldCellAndFramesTheNewOne) {
  Map[20][31] = '#';
  Map[20][32] = '1';
  DrawScreen();
  Brush = 4;
  MoveCursor(32, 20);
  // The old cell shows its glyph and no box of its own; its last column is
  // the new box's outer frame.
  EXPECT_EQ(Square(31, 20)[1], "..FFFFFFF.C");
  std::vector<std::string> box = Square(32, 20);
  EXPECT_EQ(box[0], "CCCCCCCCCCC");
  EXPECT_EQ(box[1][0], 'C');
  EXPECT_EQ(box[1][1], 'C');
  EXPECT_EQ(box[10], "CCCCCCCCCCC");
  EXPECT_EQ(CursorX, 32);
  MoveCursor(64, 20);  // outside: nothing changes
  MoveCursor(32, -1);
  EXPECT_EQ(CursorX, 32);
  EXPECT_EQ(CursorY, 20);
  EXPECT_EQ(Square(32, 20), box);
}

TEST_F(MapViewTest, PaintRedrawsTheCellAndAnyBrushOutsideStoresNothing) {
  DrawScreen();
  Brush = 1;
  PaintCell(31, 20, 1);
  EXPECT_EQ(Map[20][31], '#');
  EXPECT_EQ(Square(31, 20)[5], "99FFFFFFF99");  // the glyph under the box
  PaintCell(31, 20, 11);
  PaintCell(31, 20, -1);
  EXPECT_EQ(Map[20][31], '#');
}

TEST_F(MapViewTest, BoxAtTheRightAndBottomEdgesIsClipped) {
  DrawScreen();
  Brush = 7;
  MoveCursor(63, 39);
  EXPECT_EQ(GraphPixels[390][630], 15);
  EXPECT_EQ(GraphPixels[400][630], 15);  // row 400 lies in the band under the map
  EXPECT_EQ(GraphPixels[400][639], 15);
  EXPECT_EQ(GraphPixels[395][639], 15);  // the inner frame; the outer one at 640 is gone
  EXPECT_EQ(GraphPixels[395][638], 0);
}

TEST_F(MapViewTest, LaterCellsWipeCrossEndsExceptTheLowerLeftInTheLastRow) {
  Map[5][5] = 'X';
  Map[39][5] = 'S';
  DrawScreen();
  EXPECT_EQ(GraphPixels[60][60], 0);    // lower-right end of (5, 5), wiped by (6, 6)
  EXPECT_EQ(GraphPixels[60][50], 0);    // lower-left end, wiped by (5, 6)
  EXPECT_EQ(GraphPixels[59][59], 13);   // the cross itself stays
  EXPECT_EQ(GraphPixels[400][50], 11);  // row 39: lower-left stays
  EXPECT_EQ(GraphPixels[400][60], 0);   // lower-right wiped by (6, 39)
  // Leaving the cross redraws it with both ends, until a neighbour is drawn.
  CursorX = 5;
  CursorY = 5;
  MoveCursor(6, 5);
  EXPECT_EQ(GraphPixels[60][50], 13);
}
}  // namespace
