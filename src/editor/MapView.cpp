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
  SetColor(15);
  char text[1] = {c};
  OutTextXY(left + 2, top + 2, std::string_view(text, 1));
}

struct LegendEntry {
  const char* Text;
  int X, Y;
  int Colour;  // -1: keeps the colour of the entry before
};

const LegendEntry Legend[] = {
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
    {"O[pen map]", 5, 460, -1},
};
}  // namespace

int BoxColour(int16_t brush) { return brush == 0 ? 5 : brush + 8; }

void DrawCell(int16_t x, int16_t y) {
  int left = x * CellSize, top = y * CellSize;
  SetColor(0);
  SetFillStyle(1, 0);
  Bar(left, top, left + 10, top + 10);
  switch (Map[y][x]) {
    case '#':
      SetFillStyle(1, 15);
      Bar(left + 1, top + 1, left + 9, top + 9);
      SetColor(0);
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
      DrawCross(left, top, 13);
      break;
    case 'S':
      DrawCross(left, top, 11);
      break;
    case '.':
      SetColor(10);
      Circle(left + 5, top + 5, 2);
      Circle(left + 5, top + 5, 1);
      break;
    case '*':
      SetColor(10);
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
  Rectangle(left, top, left + 10, top + 10);
  Rectangle(left + 1, top + 1, left + 9, top + 9);
  CursorX = x;
  CursorY = y;
}
