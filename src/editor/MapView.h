// The map view: cells as 10 x 10 glyphs, each erased as an 11 x 11 square
// (its own area plus the first column and row of its neighbours), the
// legend under them, and the cursor box in the colour of the brush.
#pragma once
#include <cstdint>

constexpr int CellSize = 10;

void DrawCell(int16_t x, int16_t y);
// Draws cell (x, y) as DrawCell would if it held `code`, leaving Map as it
// is: the previews of the drawing tools.
void DrawCellAs(int16_t x, int16_t y, uint8_t code);
// Clears the surface, draws every cell and the legend: the pixels and the
// drawing state of ClearDevice, DrawCell over every cell row by row, then
// DrawLegend, in less time.
void DrawScreen();
// The brushes' and commands' legend under the map.
void DrawLegend();

// Moves the cursor box to cell (x, y) when it lies inside the map: the old
// cursor cell is redrawn, the box drawn around the new one.
void MoveCursor(int16_t x, int16_t y);

// Stores the brush's code in cell (x, y), then MoveCursor(x, y) redraws that
// cell with the box on it.
void PaintCell(int16_t x, int16_t y, int16_t brush);

// The colour of the cursor box for a brush: brush + 8, but 5 for brush 0.
int BoxColour(int16_t brush);
