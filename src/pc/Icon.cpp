#include "pc/Icon.h"

#include <initializer_list>

#include "pc/Backend.h"
#include "pc/Colours.h"
#include "pc/Font.h"

namespace {
struct Letter {
  char Code;
  int Left, Top;  // where the glyph's top-left pixel lands
  int Colour;
};
// The glyphs' letters are 5 x 6 pixels at columns 1..5 and rows 0..5: two
// rows of two, two pixels apart, centred in the square.
const Letter Letters[] = {
    {'V', 1, 1, LightCyan},
    {'U', 8, 1, LightGreen},
    {'R', 1, 9, Yellow},
    {'N', 8, 9, LightMagenta},
};

uint32_t Opaque(int colour) {
  return 0xFF000000u | PaletteRgb[colour];
}
}  // namespace

void DrawIcon(uint32_t (&pixels)[IconSide * IconSide]) {
  for (uint32_t& p : pixels) p = Opaque(Black);
  for (int corner : {0, IconSide - 1, IconSide * (IconSide - 1), IconSide * IconSide - 1})
    pixels[corner] = 0;
  for (const Letter& letter : Letters)
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (Font8x8[static_cast<uint8_t>(letter.Code)][row] & (0x80 >> column))
          pixels[(letter.Top + row) * IconSide + letter.Left + column] = Opaque(letter.Colour);
}
