#include "editor/MapView.h"

#include "map/MapModel.h"
#include "platform/Graph.h"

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
}  // namespace

int BoxColour(int16_t brush) {
  return brush == BrushClear ? Magenta : brush + 8;
}

void DrawCell(int16_t x, int16_t y) {
  int left = x * CellSize, top = y * CellSize;
  SetColor(Black);
  SetFillStyle(SolidFill, Black);
  Bar(left, top, left + CellSize, top + CellSize);  // the 11 x 11 square
  switch (Map[y][x]) {
    case '#':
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
    case 'X':
      DrawCross(left, top, LightMagenta);
      break;
    case 'S':
      DrawCross(left, top, LightCyan);
      break;
    case '.':
      SetColor(LightGreen);
      Circle(left + 5, top + 5, 2);
      Circle(left + 5, top + 5, 1);
      break;
    case '*':
      SetColor(LightGreen);
      Circle(left + 5, top + 5, 3);
      Circle(left + 5, top + 5, 2);
      Circle(left + 5, top + 5, 1);
      break;
    case '1':
    case '2':
    case '3':
    case '$':
    case '%':
      DrawCharacter(left, top, static_cast<char>(Map[y][x]));
      break;
    default:
      break;  // clear, and every byte without a kind, stays black
  }
}

void DrawScreen() {
  ClearDevice();
  for (int16_t y = 0; y < MapHeight; ++y)
    for (int16_t x = 0; x < MapWidth; ++x) DrawCell(x, y);
  for (const LegendEntry& entry : Legend) {
    if (entry.Colour >= 0) SetColor(entry.Colour);
    OutTextXY(entry.X, entry.Y, entry.Text);
  }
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
