// The program's icon, drawn from its own 8 x 8 glyphs: the letters V U over
// R N in four colours of the palette on a black square whose corner pixels
// are cut, as a block cell's are. The window shows it, and the installed
// icons (data/icons) are this drawing scaled by whole numbers.
#pragma once
#include <cstdint>

constexpr int IconSide = 16;

// The drawing as 0xAARRGGBB pixels, row by row; the cut corners are clear
// (alpha 0).
void DrawIcon(uint32_t (&pixels)[IconSide * IconSide]);
