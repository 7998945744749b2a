#include "map/MapModel.h"

MapGrid Map;
const CellCode BrushCodes[BrushCount] = {' ', '#', 'X', 'S', '.', '*', '1', '2', '3', '$', '%'};
int16_t CursorX = 0;
int16_t CursorY = 0;
int16_t Brush = 0;
int16_t MinScore = 0;
ShortText MapFileName;

void ShortText::Assign(std::string_view text) {
  Length = static_cast<uint8_t>(text.size() > 255 ? 255 : text.size());
  for (int i = 0; i < Length; ++i) Chars[i] = text[i];
}

void PaintCell(int16_t x, int16_t y, int16_t brush) {
  if (brush >= 0 && brush < BrushCount) Map[y][x] = BrushCodes[brush];
  MoveCursor(x, y);
}

int16_t CountPoints() {
  int16_t count = 0;
  for (const auto& row : Map)
    for (CellCode cell : row)
      if (cell == '.') ++count;
  return count;
}
