#include "editor/MapView.h"

#include <cstring>

#include "map/MapModel.h"
#include "pc/Surface.h"

namespace {
void DrawCross(int left, int top, int colour) {
  SetColor(colour);
  MoveTo(left + 1, top + 1);
  LineRel(9, 9);
  MoveTo(left + 9, top + 1);
  LineRel(-9, 9);
}

void DrawCharacter(int left, int top, char c) {
  SetColor(White);
  char text[1] = {c};
  OutTextXY(left + 2, top + 2, std::string_view(text, 1));
}

struct LegendEntry {
  const char* Text;
  int X, Y;
  int Colour;  // -1: keeps the colour of the entry before
};

const LegendEntry Legend[] = {
    {"1[clear]", 5, 410, Magenta},
    {"2[block]", 75, 410, LightBlue},
    {"3[exit]", 145, 410, LightGreen},
    {"4[start]", 205, 410, LightCyan},
    {"5[point]", 275, 410, LightRed},
    {"6[meater]", 345, 410, LightMagenta},
    {"7[monster1]", 425, 410, Yellow},
    {"8[mon2]", 520, 410, White},
    {"9[mon3]", 580, 410, DarkGrey},
    {"A[key] B[door]", 5, 420, White},
    {"S[ave map] | R[eload map] | Q[uit] | Space[draw item] | arrow keys :-)", 5, 430, White},
    {"O[pen map]", 5, 460, -1},
};

// Cell code `code` erased and drawn in the 11 x 11 square at (left, top).
void DrawGlyph(int left, int top, CellCode code) {
  SetColor(Black);
  SetFillStyle(SolidFill, Black);
  Bar(left, top, left + CellSize, top + CellSize);  // the 11 x 11 square
  switch (code) {
    case CodeBlock:
      SetFillStyle(SolidFill, White);
      Bar(left + 1, top + 1, left + 9, top + 9);
      SetColor(Black);
      MoveTo(left + 1, top + 1);
      LineRel(0, 0);
      MoveTo(left + 9, top + 1);
      LineRel(0, 0);
      MoveTo(left + 1, top + 9);
      LineRel(0, 0);
      MoveTo(left + 9, top + 9);
      LineRel(0, 0);
      break;
    case CodeExit:
      DrawCross(left, top, LightMagenta);
      break;
    case CodeStart:
      DrawCross(left, top, LightCyan);
      break;
    case CodePoint:
      SetColor(LightGreen);
      Circle(left + 5, top + 5, 2);
      Circle(left + 5, top + 5, 1);
      break;
    case CodeMeater:
      SetColor(LightGreen);
      Circle(left + 5, top + 5, 3);
      Circle(left + 5, top + 5, 2);
      Circle(left + 5, top + 5, 1);
      break;
    case CodeMonster1:
    case CodeMon2:
    case CodeMon3:
    case CodeKey:
    case CodeDoor:
      DrawCharacter(left, top, static_cast<char>(code));
      break;
    default:
      break;  // clear, and every byte without a kind, stays black
  }
}

// The cell codes with a glyph; every other byte draws as the first, clear.
constexpr CellCode GlyphCodes[] = {CodeClear, CodeBlock,  CodeExit,     CodeStart,
                                   CodePoint, CodeMeater, CodeMonster1, CodeMon2,
                                   CodeMon3,  CodeKey,    CodeDoor};
constexpr int GlyphCount = sizeof GlyphCodes;

struct GlyphIndex {
  uint8_t Of[256] = {};
  constexpr GlyphIndex() {
    for (int i = 0; i < GlyphCount; ++i) Of[GlyphCodes[i]] = i;
  }
};
constexpr GlyphIndex GlyphOf;

// Where the drawing position is left after cell (x, y) of this code, or
// false when its glyph does not move it.
bool PositionAfter(CellCode code, int x, int y, int& px, int& py) {
  int left = x * CellSize, top = y * CellSize;
  if (code == CodeBlock) {
    px = left + 9;
    py = top + 9;
  } else if (code == CodeExit || code == CodeStart) {
    px = left;
    py = top + 10;
  } else {
    return false;
  }
  return true;
}
}  // namespace

void DrawCell(int16_t x, int16_t y) {
  DrawGlyph(x * CellSize, y * CellSize, Map[y][x]);
}

void DrawCellAs(int16_t x, int16_t y, uint8_t code) {
  DrawGlyph(x * CellSize, y * CellSize, code);
}

void DrawLegend() {
  for (const LegendEntry& entry : Legend) {
    if (entry.Colour >= 0) SetColor(entry.Colour);
    OutTextXY(entry.X, entry.Y, entry.Text);
  }
}

int BoxColour(int16_t brush) {
  return brush == BrushClear ? Magenta : brush + 8;
}

// The pixels the cells leave when drawn one by one, row by row: each erase
// covers its own 10 x 10 area and the first column and row of the cells
// drawn after it, so what survives of a cell is its own area as its glyph
// left it, and for row 39 also its square's bottom row, in the band under
// the map. So each glyph is drawn once, as DrawCell draws it, and copied
// into place a band of cells at a time.
void DrawScreen() {
  // The clear: the cells' rows are all overwritten below, so only the rows
  // under them are cleared here.
  SetFillStyle(SolidFill, Black);
  Bar(0, MapHeight * CellSize + 1, GraphWidth - 1, GraphHeight - 1);
  constexpr int Side = CellSize + 1, Padded = 16;
  uint8_t glyphs[GlyphCount][Side][Padded] = {};
  for (int g = 0; g < GlyphCount; ++g) {  // in the top-left square, overwritten below
    DrawGlyph(0, 0, GlyphCodes[g]);
    GetImage(0, 0, Side, Side, &glyphs[g][0][0], Padded);
  }
  // One band of cells at a time: sixteen-byte copies, each overlapping the
  // next cell's, which overwrites the excess; the last cell's is exact.
  constexpr int Width = MapWidth * CellSize;
  uint8_t band[CellSize][Width];
  const uint8_t* under[MapWidth];  // each cell's square's bottom row
  for (int y = 0; y < MapHeight; ++y) {
    for (int x = 0; x < MapWidth; ++x) {
      const uint8_t(*glyph)[Padded] = glyphs[GlyphOf.Of[Map[y][x]]];
      under[x] = glyph[CellSize];
      uint8_t* out = &band[0][x * CellSize];
      if (x < MapWidth - 1) {
        for (int r = 0; r < CellSize; ++r) std::memcpy(out + r * Width, glyph[r], Padded);
      } else {
        for (int r = 0; r < CellSize; ++r) std::memcpy(out + r * Width, glyph[r], CellSize);
      }
    }
    PutImage(0, y * CellSize, Width, CellSize, &band[0][0], Width);
  }
  // Under row 39: the bottom rows of its squares.
  for (int x = 0; x < MapWidth; ++x) std::memcpy(&band[0][x * CellSize], under[x], CellSize);
  PutImage(0, MapHeight * CellSize, Width, 1, &band[0][0], Width);

  // The drawing state as the clear and the last cells leave it: the fill of
  // cell (63, 39), the position of the last glyph that moved it, else (0, 0).
  CellCode last = Map[MapHeight - 1][MapWidth - 1];
  SetFillStyle(SolidFill, last == CodeBlock ? White : Black);
  int px = 0, py = 0;
  for (int i = MapWidth * MapHeight - 1; i >= 0; --i)
    if (PositionAfter(Map[i / MapWidth][i % MapWidth], i % MapWidth, i / MapWidth, px, py)) break;
  MoveTo(px, py);
  DrawLegend();
}

void MoveCursor(int16_t x, int16_t y) {
  if (x < 0 || x > MapWidth - 1 || y < 0 || y > MapHeight - 1) return;
  DrawCell(CursorX, CursorY);
  SetColor(BoxColour(Brush));
  int left = x * CellSize, top = y * CellSize;
  Rectangle(left, top, left + CellSize, top + CellSize);  // on the erase square's edge
  Rectangle(left + 1, top + 1, left + 9, top + 9);
  CursorX = x;
  CursorY = y;
}

void PaintCell(int16_t x, int16_t y, int16_t brush) {
  StoreBrushCode(x, y, brush);
  MoveCursor(x, y);
}
