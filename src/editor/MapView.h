// The map view: cells as 10 x 10 glyphs, the legend under them, and the
// cursor box in the colour of the brush.
#pragma once
#include <cstdint>

constexpr int CellSize = 10;

void DrawCell(int16_t x, int16_t y);
void DrawScreen();
// MoveCursor is declared with the map model, since PaintCell ends with it.

// The colour of the cursor box for a brush: brush + 8, but 5 for brush 0.
int BoxColour(int16_t brush);
