// Turns the screen's current contents into one picture of colour numbers,
// which both backends show (the window) or keep (the headless twin).
#include <cstring>

#include "pc/Backend.h"
#include "pc/Font.h"
#include "pc/Surface.h"
#include "pc/TextScreen.h"

bool FrameChanged = true;
uint8_t PresentedFrame[GraphHeight][GraphWidth];

const uint32_t PaletteRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {
constexpr int TextTop = 40;  // the 640 x 400 text screen sits centred in 480 rows
constexpr int CellWidth = 8;
constexpr int CellHeight = 16;

void ComposeText(uint8_t out[GraphHeight][GraphWidth]) {
  std::memset(out, 0, GraphHeight * GraphWidth);
  for (int r = 0; r < TextRows; ++r) {
    for (int c = 0; c < TextColumns; ++c) {
      const TextCell& cell = TextScreen[r][c];
      uint8_t fg = cell.Colour & 0x0F;
      uint8_t bg = (cell.Colour >> 4) & 0x07;
      const uint8_t* glyph = Font8x8[cell.Char];
      for (int y = 0; y < CellHeight; ++y) {
        uint8_t bits = glyph[y / 2];  // the 8 x 8 glyphs with their rows doubled
        uint8_t* row = out[TextTop + r * CellHeight + y] + c * CellWidth;
        for (int x = 0; x < CellWidth; ++x) row[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
  // The cursor: an underline in the two bottom pixel rows of its cell, in the
  // colour of the text that would be written there.
  int c = TextCursorColumn - 1, r = TextCursorRow - 1;
  if (c >= 0 && c < TextColumns && r >= 0 && r < TextRows) {
    for (int y = CellHeight - 2; y < CellHeight; ++y)
      std::memset(out[TextTop + r * CellHeight + y] + c * CellWidth, TextColour & 0x0F, CellWidth);
  }
}
}  // namespace

void ComposeFrame(uint8_t out[GraphHeight][GraphWidth]) {
  if (GraphActive)
    std::memcpy(out, GraphPixels, sizeof GraphPixels);
  else
    ComposeText(out);
}

bool ComposeChangedFrame() {
  if (!FrameChanged) return false;
  FrameChanged = false;
  ComposeFrame(PresentedFrame);
  return true;
}
