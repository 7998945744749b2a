// The graphics surface: every drawing call writes colour numbers straight
// into GraphPixels, clipped at its edges. Colours keep their low four bits,
// so 16, 17 and 18 draw as 0, 1 and 2.
#include "pc/Surface.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pc/Backend.h"
#include "pc/Font.h"
#include "pc/System.h"
#include "pc/TextScreen.h"

uint8_t GraphPixels[GraphHeight][GraphWidth];
bool GraphActive = false;

namespace {
// The drawing state that the calls set and use: colours, fill pattern and
// the current position, as InitGraph leaves them.
struct DrawingState {
  uint8_t Colour = White;
  uint8_t FillColour = White;
  int FillPattern = SolidFill;
  int X = 0, Y = 0;
};
DrawingState Drawing;

// A drawing call without graphics mode ends the program with exit code 1
// and this line, on the text screen and on standard output.
[[noreturn, gnu::cold, gnu::noinline]] void GraphicsNotInitialized() {
  static const char Message[] = "BGI Error: Graphics not initialized (use InitGraph)";
  WriteLine(Message);
  WriteStandardOutput(Message, sizeof Message - 1);
  WriteStandardOutput("\r\n", 2);
  EndProgram(1);
}

inline void RequireGraphics() {
  if (!GraphActive) GraphicsNotInitialized();
}

inline bool Inside(int x, int y) {
  return static_cast<unsigned>(x) < GraphWidth && static_cast<unsigned>(y) < GraphHeight;
}

inline void SetPixel(int x, int y, uint8_t colour) {
  if (Inside(x, y)) GraphPixels[y][x] = colour;
}

// Fills n pixels of one row with eight-byte stores; the last store may
// overlap the one before it. Cells are 11 pixels wide, so this is the hot path.
inline void FillRow(uint8_t* p, int n, uint8_t colour) {
  if (n < 8) {
    for (int i = 0; i < n; ++i) p[i] = colour;
    return;
  }
  uint64_t pattern = 0x0101010101010101ULL * colour;
  int i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, &pattern, 8);
  if (i < n) std::memcpy(p + n - 8, &pattern, 8);
}

// A clipped span of one row, x1 <= x2.
void HorizontalSpan(int x1, int x2, int y, uint8_t colour) {
  if (static_cast<unsigned>(y) >= GraphHeight) return;
  if (x1 < 0) x1 = 0;
  if (x2 >= GraphWidth) x2 = GraphWidth - 1;
  if (x1 <= x2) FillRow(&GraphPixels[y][x1], x2 - x1 + 1, colour);
}

// A clipped span of one column, y1 <= y2.
void VerticalSpan(int x, int y1, int y2, uint8_t colour) {
  if (static_cast<unsigned>(x) >= GraphWidth) return;
  if (y1 < 0) y1 = 0;
  if (y2 >= GraphHeight) y2 = GraphHeight - 1;
  for (int y = y1; y <= y2; ++y) GraphPixels[y][x] = colour;
}

// Bresenham's line; both ends are set.
void DrawLine(int x1, int y1, int x2, int y2) {
  FrameChanged = true;
  if (y1 == y2) return HorizontalSpan(std::min(x1, x2), std::max(x1, x2), y1, Drawing.Colour);
  if (x1 == x2) return VerticalSpan(x1, std::min(y1, y2), std::max(y1, y2), Drawing.Colour);
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    SetPixel(x1, y1, Drawing.Colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}
}  // namespace

void InitGraph(int16_t& driver, int16_t& mode, std::string_view) {
  if (!BackendEnterGraphics()) {
    driver = -3;  // "graphics cannot be entered"; the program never reads it
    GraphActive = false;
    return;
  }
  (void)mode;
  GraphActive = true;
  Drawing = {};
  for (auto& row : GraphPixels)
    for (auto& p : row) p = 0;
  FrameChanged = true;
}

// Back to a blank text screen with the cursor at the top left.
void RestoreCrtMode() {
  if (GraphActive) BackendLeaveGraphics();
  GraphActive = false;
  ClearScreen();
}

void CloseGraph() {
  RestoreCrtMode();
}

void ResetSurface() {
  GraphActive = false;
  Drawing = {};
  std::memset(GraphPixels, 0, sizeof GraphPixels);
  FrameChanged = true;
}

void ClearDevice() {
  RequireGraphics();
  for (auto& row : GraphPixels)
    for (auto& p : row) p = 0;
  Drawing.X = Drawing.Y = 0;
  FrameChanged = true;
}

void SetColor(int colour) {
  RequireGraphics();
  Drawing.Colour = static_cast<uint8_t>(colour & 0x0F);
}

void SetFillStyle(int pattern, int colour) {
  RequireGraphics();
  Drawing.FillPattern = pattern;
  Drawing.FillColour = static_cast<uint8_t>(colour & 0x0F);
}

void Bar(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The empty pattern fills with the background, which is always 0 here.
  uint8_t colour = Drawing.FillPattern == 0 ? 0 : Drawing.FillColour;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 >= GraphWidth) x2 = GraphWidth - 1;
  if (y2 >= GraphHeight) y2 = GraphHeight - 1;
  FrameChanged = true;
  if (x1 > x2 || y1 > y2) return;
  int width = x2 - x1 + 1;
  uint8_t* p = &GraphPixels[y1][x1];
  if (width >= 8 && width <= 16) {
    // The cell-sized case: two overlapping eight-byte stores a row.
    uint64_t pattern = 0x0101010101010101ULL * colour;
    for (int y = y1; y <= y2; ++y, p += GraphWidth) {
      std::memcpy(p, &pattern, 8);
      std::memcpy(p + width - 8, &pattern, 8);
    }
    return;
  }
  for (int y = y1; y <= y2; ++y, p += GraphWidth) FillRow(p, width, colour);
}

void MoveTo(int x, int y) {
  RequireGraphics();
  Drawing.X = x;
  Drawing.Y = y;
}

void LineRel(int dx, int dy) {
  RequireGraphics();
  DrawLine(Drawing.X, Drawing.Y, Drawing.X + dx, Drawing.Y + dy);
  Drawing.X += dx;
  Drawing.Y += dy;
}

// The pixels of the four lines through the corners: the top and bottom rows,
// then both sides between them in one pass.
void Rectangle(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  FrameChanged = true;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  HorizontalSpan(x1, x2, y1, Drawing.Colour);
  HorizontalSpan(x1, x2, y2, Drawing.Colour);
  bool left = static_cast<unsigned>(x1) < GraphWidth,
       right = static_cast<unsigned>(x2) < GraphWidth;
  int top = std::max(y1 + 1, 0), bottom = std::min(y2 - 1, GraphHeight - 1);
  for (int y = top; y <= bottom; ++y) {
    if (left) GraphPixels[y][x1] = Drawing.Colour;
    if (right) GraphPixels[y][x2] = Drawing.Colour;
  }
}

// Midpoint circle with square pixels: radius 1 is a plus of four pixels,
// 2 and 3 the rings of twelve and sixteen.
void Circle(int cx, int cy, int radius) {
  RequireGraphics();
  int x = 0, y = radius, d = 1 - radius;
  auto plot8 = [&](int px, int py) {
    SetPixel(cx + px, cy + py, Drawing.Colour);
    SetPixel(cx - px, cy + py, Drawing.Colour);
    SetPixel(cx + px, cy - py, Drawing.Colour);
    SetPixel(cx - px, cy - py, Drawing.Colour);
    SetPixel(cx + py, cy + px, Drawing.Colour);
    SetPixel(cx - py, cy + px, Drawing.Colour);
    SetPixel(cx + py, cy - px, Drawing.Colour);
    SetPixel(cx - py, cy - px, Drawing.Colour);
  };
  plot8(x, y);
  while (x < y) {
    ++x;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
    plot8(x, y);
  }
  FrameChanged = true;
}

namespace {
// For each 8-pixel row of a glyph, the eight bytes it sets, leftmost pixel
// (the high bit) at the lowest address.
struct GlyphMasks {
  uint64_t Of[256] = {};
  constexpr GlyphMasks() {
    for (int bits = 0; bits < 256; ++bits)
      for (int col = 0; col < 8; ++col)
        if (bits & (0x80 >> col)) {
          int byte = std::endian::native == std::endian::little ? col : 7 - col;
          Of[bits] |= uint64_t{0xFF} << (8 * byte);
        }
  }
};
constexpr GlyphMasks RowMask;
}  // namespace

// Sets only the glyphs' pixels; the rest of each 8 x 8 box is left alone.
void OutTextXY(int x, int y, std::string_view text) {
  RequireGraphics();
  uint64_t ink = 0x0101010101010101ULL * Drawing.Colour;
  for (unsigned char ch : text) {
    const uint8_t* glyph = Font8x8[ch];
    if (x >= 0 && y >= 0 && x + 8 <= GraphWidth && y + 8 <= GraphHeight) {
      // A glyph row at a time: its set pixels replaced, the others kept.
      for (int row = 0; row < 8; ++row) {
        uint64_t mask = RowMask.Of[glyph[row]], pixels;
        uint8_t* p = &GraphPixels[y + row][x];
        std::memcpy(&pixels, p, 8);
        pixels = (pixels & ~mask) | (ink & mask);
        std::memcpy(p, &pixels, 8);
      }
    } else {
      for (int row = 0; row < 8; ++row)
        for (unsigned bits = glyph[row]; bits; bits &= bits - 1)
          SetPixel(x + 7 - std::countr_zero(bits), y + row, Drawing.Colour);
    }
    x += 8;
  }
  FrameChanged = true;
}

namespace {
// The part of a w x h block at (x, y) inside the surface, as offsets into
// the block; false when none is.
bool ClipBlock(int x, int y, int w, int h, int& col0, int& row0, int& cols, int& rows) {
  col0 = std::max(0, -x);
  row0 = std::max(0, -y);
  cols = std::min(w, GraphWidth - x) - col0;
  rows = std::min(h, GraphHeight - y) - row0;
  return cols > 0 && rows > 0;
}
}  // namespace

void GetImage(int x, int y, int w, int h, uint8_t* out, int stride) {
  RequireGraphics();
  int col0, row0, cols, rows;
  if (!ClipBlock(x, y, w, h, col0, row0, cols, rows)) return;
  for (int r = row0; r < row0 + rows; ++r)
    std::memcpy(out + r * stride + col0, &GraphPixels[y + r][x + col0], cols);
}

void PutImage(int x, int y, int w, int h, const uint8_t* in, int stride) {
  RequireGraphics();
  FrameChanged = true;
  int col0, row0, cols, rows;
  if (!ClipBlock(x, y, w, h, col0, row0, cols, rows)) return;
  if (cols == GraphWidth && stride == GraphWidth) {  // whole rows: one copy
    std::memcpy(&GraphPixels[y + row0][0], in + row0 * stride, std::size_t{GraphWidth} * rows);
    return;
  }
  for (int r = row0; r < row0 + rows; ++r)
    std::memcpy(&GraphPixels[y + r][x + col0], in + r * stride + col0, cols);
}
