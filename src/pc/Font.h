// The 8 x 8 character set of the surface and (rows doubled) of the text
// screen. Row 0 is the top; bit 7 of a row is its leftmost pixel.
#pragma once
#include <cstdint>

extern const uint8_t Font8x8[256][8];
