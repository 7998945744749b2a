// The map grid, the brushes and the program-wide state of the editor.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int MapWidth = 64;
constexpr int MapHeight = 40;
constexpr int BrushCount = 11;

using CellCode = uint8_t;
using MapGrid = CellCode[MapHeight][MapWidth];  // [row][column]

// A text of 0 to 255 single-byte characters, kept in place.
struct ShortText {
  uint8_t Length = 0;
  char Chars[255] = {};
  std::string_view View() const { return {Chars, Length}; }
  void Assign(std::string_view text);
};

extern MapGrid Map;
extern const CellCode BrushCodes[BrushCount];
extern int16_t CursorX;
extern int16_t CursorY;
extern int16_t Brush;
extern int16_t MinScore;
extern ShortText MapFileName;

// Stores the brush's code in cell (x, y) (nothing for a brush outside
// 0..10), then MoveCursor(x, y) redraws that cell with the box on it.
void PaintCell(int16_t x, int16_t y, int16_t brush);

// The number of point cells (".") in the map.
int16_t CountPoints();

// The map view's cursor move, which PaintCell ends with.
void MoveCursor(int16_t x, int16_t y);
