// The drawing tools. A line is walked cell by cell between the two cells'
// centres, so that each cell shares a side with the one before; fills take
// the 4-connected region of one code; the stamp is a copy of a rectangle.
// Mirror painting adds each write's mirror images before the write itself.
#include "editor/Tools.h"

#include <cstdlib>
#include <utility>

#include "editor/MapView.h"
#include "editor/Undo.h"

int16_t MirrorAxes = MirrorNone;
StampCells Stamp;

namespace {
constexpr int MapCells = MapWidth * MapHeight;

struct CellWrite {
  int16_t X, Y;
  CellCode Code;
};

// The shape's own writes (each cell at most once), then the plan: their
// mirror images first, then the writes themselves, so that where a mirror
// image overlaps the shape, the shape wins.
CellWrite Base[MapCells];
int BaseCount = 0;
CellWrite Plan[4 * MapCells];
int PlanCount = 0;

bool Inside(int x, int y) {
  return x >= 0 && x < MapWidth && y >= 0 && y < MapHeight;
}

void Add(int x, int y, CellCode code) {
  if (!Inside(x, y) || BaseCount == MapCells) return;
  Base[BaseCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(y), code};
}

// From the upper end (the left one in a row), each step to the next cell
// that the line between the centres enters; where it passes a corner
// exactly, the step along the row comes first.
void AddLine(int x0, int y0, int x1, int y1, CellCode code) {
  if (y1 < y0 || (y1 == y0 && x1 < x0)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  int sx = x1 >= x0 ? 1 : -1;
  long dx = std::abs(x1 - x0), dy = y1 - y0;
  int x = x0, y = y0;
  Add(x, y, code);
  for (long ix = 0, iy = 0; ix < dx || iy < dy;) {
    // The next column edge lies (2 ix + 1) / 2 dx of the way, the next row
    // edge (2 iy + 1) / 2 dy: compared without dividing.
    if (iy == dy || (ix < dx && (2 * ix + 1) * dy <= (2 * iy + 1) * dx)) {
      x += sx;
      ++ix;
    } else {
      ++y;
      ++iy;
    }
    Add(x, y, code);
  }
}

void AddRectangle(int x0, int y0, int x1, int y1, bool filled, CellCode code) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (filled || y == y0 || y == y1 || x == x0 || x == x1) Add(x, y, code);
}

void AddFill(int x, int y, CellCode code) {
  if (!Inside(x, y)) return;
  CellCode from = Map[y][x];
  if (from == code) return;  // the region holds the brush's code already
  static bool seen[MapHeight][MapWidth];
  static int16_t queue[MapCells][2];
  for (auto& row : seen)
    for (bool& s : row) s = false;
  int head = 0, tail = 0;
  seen[y][x] = true;
  queue[tail][0] = static_cast<int16_t>(x), queue[tail++][1] = static_cast<int16_t>(y);
  while (head < tail) {
    int cx = queue[head][0], cy = queue[head++][1];
    Add(cx, cy, code);
    constexpr int Steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : Steps) {
      int nx = cx + step[0], ny = cy + step[1];
      if (!Inside(nx, ny) || seen[ny][nx] || Map[ny][nx] != from) continue;
      seen[ny][nx] = true;
      queue[tail][0] = static_cast<int16_t>(nx), queue[tail++][1] = static_cast<int16_t>(ny);
    }
  }
}

void AddStamp(int x, int y) {
  int left = x - Stamp.Width / 2, top = y - Stamp.Height / 2;
  for (int y = 0; y < Stamp.Height; ++y)
    for (int x = 0; x < Stamp.Width; ++x) Add(left + x, top + y, Stamp.Cells[y][x]);
}

void AddMirrors() {
  PlanCount = 0;
  for (int16_t axes : {MirrorLeftRight, MirrorTopBottom, MirrorBoth}) {
    if ((MirrorAxes & axes) != axes) continue;
    for (int i = 0; i < BaseCount; ++i) {
      CellWrite w = Base[i];
      if (axes & MirrorLeftRight) w.X = static_cast<int16_t>(MapWidth - 1 - w.X);
      if (axes & MirrorTopBottom) w.Y = static_cast<int16_t>(MapHeight - 1 - w.Y);
      Plan[PlanCount++] = w;
    }
  }
  for (int i = 0; i < BaseCount; ++i) Plan[PlanCount++] = Base[i];
}
}  // namespace

void CycleMirror() {
  MirrorAxes = static_cast<int16_t>((MirrorAxes + 1) % 4);
}

void PaintMirrored(int16_t x, int16_t y, int16_t brush) {
  if (MirrorAxes != MirrorNone && brush >= 0 && brush < BrushCount) {
    BaseCount = 0;
    Add(x, y, BrushCodes[brush]);
    AddMirrors();
    for (int i = 0; i < PlanCount - 1; ++i) StoreCodeInStroke(Plan[i].X, Plan[i].Y, Plan[i].Code);
  }
  PaintCellInStroke(x, y, brush);
}

int PlanShape(Shape shape, int16_t x0, int16_t y0, int16_t x1, int16_t y1, CellCode code) {
  BaseCount = 0;
  switch (shape) {
    case Shape::Line:
      AddLine(x0, y0, x1, y1, code);
      break;
    case Shape::Rectangle:
    case Shape::FilledRectangle:
      AddRectangle(x0, y0, x1, y1, shape == Shape::FilledRectangle, code);
      break;
    case Shape::Fill:
      AddFill(x1, y1, code);
      break;
    case Shape::Stamp:
      AddStamp(x1, y1);
      break;
  }
  AddMirrors();
  return PlanCount;
}

void PreviewPlan() {
  for (int i = 0; i < PlanCount; ++i) DrawCellAs(Plan[i].X, Plan[i].Y, Plan[i].Code);
}

void ApplyPlan(int16_t cursorX, int16_t cursorY) {
  EndStroke();  // whatever was open before is a step of its own
  for (int i = 0; i < PlanCount; ++i) StoreCodeInStroke(Plan[i].X, Plan[i].Y, Plan[i].Code);
  EndStroke();
  MoveCursor(cursorX, cursorY);
}

void CopyToStamp(int16_t x0, int16_t y0, int16_t x1, int16_t y1, bool cut) {
  int left = x0 < x1 ? x0 : x1, top = y0 < y1 ? y0 : y1;
  Stamp.Width = static_cast<int16_t>(std::abs(x1 - x0) + 1);
  Stamp.Height = static_cast<int16_t>(std::abs(y1 - y0) + 1);
  for (int y = 0; y < Stamp.Height; ++y)
    for (int x = 0; x < Stamp.Width; ++x) Stamp.Cells[y][x] = Map[top + y][left + x];
  if (!cut) return;
  PlanShape(Shape::FilledRectangle, x0, y0, x1, y1, BrushCodes[BrushClear]);
  ApplyPlan(x1, y1);
}

void FlipStamp(bool leftRight, bool topBottom) {
  int w = Stamp.Width, h = Stamp.Height;
  if (leftRight)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) std::swap(Stamp.Cells[y][x], Stamp.Cells[y][w - 1 - x]);
  if (topBottom)
    for (int y = 0; y < h / 2; ++y)
      for (int x = 0; x < w; ++x) std::swap(Stamp.Cells[y][x], Stamp.Cells[h - 1 - y][x]);
}

void ResetTools() {
  MirrorAxes = MirrorNone;
  Stamp = StampCells{};
}
