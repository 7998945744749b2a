// The map view's pixels: glyphs, the legend, the cursor box.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/MapView.h"
#include "map/MapModel.h"
#include "pc/Font.h"
#include "pc/Surface.h"
#include "support/TestSupport.h"

namespace {
class MapViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    StartGraphics();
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
  CellCode Code;
  std::vector<std::string> Square;  // after DrawCell of cell (5, 5) on a clear map
};

void PrintTo(const GlyphCase& c, std::ostream* os) {
  *os << "cell code " << int(c.Code);
  if (c.Code > 32 && c.Code < 127) *os << " '" << char(c.Code) << "'";
}

const std::vector<std::string> Empty(11, std::string(11, '.'));

// The character glyphs are the font's, drawn in white at (L+2, T+2).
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
    {'1',
     {"...........", "...........", ".....F.....", "....FF.....", ".....F.....", ".....F.....",
      ".....F.....", "....FFF....", "...........", "...........", "..........."}},
    {'2',
     {"...........", "...........", "....FFF....", "...F...F...", "......F....", ".....F.....",
      "....F......", "...FFFFF...", "...........", "...........", "..........."}},
    {'3',
     {"...........", "...........", "....FFF....", "...F...F...", ".....FF....", ".......F...",
      "...F...F...", "....FFF....", "...........", "...........", "..........."}},
    {'$',
     {"...........", "...........", ".....F.....", "....FFFF...", "...F.F.....", "....FFF....",
      ".....F.F...", "...FFFF....", ".....F.....", "...........", "..........."}},
    {'%',
     {"...........", "...........", "...FF...F..", "...FF..F...", "......F....", ".....F.....",
      "....F..FF..", "...F...FF..", "...........", "...........", "..........."}},
    {' ', Empty},
    {0, Empty},
    {'T', Empty},
    {200, Empty},
};

class GlyphTest : public MapViewTest, public testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphTest, DrawsTheGlyphAfterTheErase) {
  std::memset(GraphPixels, 7, sizeof GraphPixels);  // the erase must cover all 11 x 11
  Map[5][5] = GetParam().Code;
  DrawCell(5, 5);
  EXPECT_EQ(Square(5, 5), GetParam().Square);
  EXPECT_EQ(GraphPixels[49][50], 7);  // nothing outside the square
  EXPECT_EQ(GraphPixels[50][61], 7);
}

INSTANTIATE_TEST_SUITE_P(Codes, GlyphTest, testing::ValuesIn(GlyphCases),
                         [](const testing::TestParamInfo<GlyphCase>& info) {
                           return TestCaseName("code " + std::to_string(info.param.Code));
                         });

// The text that the 8 x 8 blocks from (x, y) on show, read back through the
// font: '?' for a block that shows no character, '!' for one drawn in any
// other colour than `colour`.
std::string ReadText(int x, int y, int length, int colour) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    uint8_t rows[8] = {};
    bool otherColour = false;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        uint8_t v = GraphPixels[y + r][x + 8 * i + c];
        if (v != 0) rows[r] |= static_cast<uint8_t>(0x80 >> c);
        if (v != 0 && v != colour) otherColour = true;
      }
    char shown = '?';
    for (int code = 32; code < 127; ++code)
      if (std::memcmp(Font8x8[code], rows, 8) == 0) shown = static_cast<char>(code);
    text += otherColour ? '!' : shown;
  }
  return text;
}

TEST_F(MapViewTest, LegendEntriesAtTheirPlacesInTheirColours) {
  DrawScreen();
  // Each text's box of pixels, first and last column and row, and its colour.
  struct Entry {
    const char* Text;
    int Left, Top, Right, Bottom, Colour;
  } entries[] = {
      {"1[clear]", 5, 410, 68, 417, 5},
      {"2[block]", 75, 410, 138, 417, 9},
      {"3[exit]", 145, 410, 200, 417, 10},
      {"4[start]", 205, 410, 268, 417, 11},
      {"5[point]", 275, 410, 338, 417, 12},
      {"6[meater]", 345, 410, 416, 417, 13},
      {"7[monster1]", 425, 410, 512, 417, 14},
      {"8[mon2]", 520, 410, 575, 417, 15},
      {"9[mon3]", 580, 410, 635, 417, 8},
      {"A[key] B[door]", 5, 420, 116, 427, 15},
      {"S[ave map] | R[eload map] | Q[uit] | Space[draw item] | arrow keys :-)", 5, 430, 564, 437,
       15},
      {"O[pen map]", 5, 460, 84, 467, 15},
  };
  for (const Entry& e : entries) {
    int length = (e.Right - e.Left + 1) / 8;
    EXPECT_EQ(ReadText(e.Left, e.Top, length, e.Colour), e.Text);
  }
  // Nothing else is drawn below the map.
  int strayPixels = 0;
  for (int y = 400; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool inside = false;
      for (const Entry& e : entries)
        inside = inside || (x >= e.Left && x <= e.Right && y >= e.Top && y <= e.Bottom);
      if (!inside && GraphPixels[y][x] != 0) ++strayPixels;
    }
  EXPECT_EQ(strayPixels, 0);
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
