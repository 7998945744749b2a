// The drawing tools. A line is walked cell by cell between the two cells'
// centres, so that each cell shares a side with the one before; fills take
// the 4-connected region of one code, a run of a row at a time; the stamp is
// a copy of a rectangle.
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
// image overlaps the shape, the shape wins. The buffers matter only up to
// the counts.
CellWrite Base[MapCells];
CellWrite Mirrored[4 * MapCells];
struct PlanState {
  int BaseCount = 0;
  const CellWrite* Writes = Base;  // Base itself while no mirror is on
  int Count = 0;
};
PlanState Plan;

void StoreWrite(const CellWrite& w) {
  StoreCodeInStroke(w.X, w.Y, w.Code);
}

bool Inside(int x, int y) {
  return x >= 0 && x < MapWidth && y >= 0 && y < MapHeight;
}

void Add(int x, int y, CellCode code) {
  if (!Inside(x, y) || Plan.BaseCount == MapCells) return;
  Base[Plan.BaseCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(y), code};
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

// Run by run along the rows: each seed grows into the whole run of the code
// left and right of it, and the runs of the code touching it in the rows
// above and below become seeds.
void AddFill(int x, int y, CellCode code) {
  if (!Inside(x, y)) return;
  CellCode from = Map[y][x];
  if (from == code) return;  // the region holds the brush's code already
  // The cells of the code that no run has taken yet.
  static bool open[MapHeight][MapWidth];
  static int16_t seeds[2 * MapCells][2];  // each cell seeded at most from above and below
  const CellCode* cells = &Map[0][0];
  bool* opened = &open[0][0];
  for (int i = 0; i < MapCells; ++i) opened[i] = cells[i] == from;
  int count = 0;
  seeds[count][0] = static_cast<int16_t>(x), seeds[count++][1] = static_cast<int16_t>(y);
  while (count > 0) {
    --count;
    int sy = seeds[count][1], left = seeds[count][0], right = left;
    bool* row = open[sy];
    if (!row[left]) continue;
    while (left > 0 && row[left - 1]) --left;
    while (right < MapWidth - 1 && row[right + 1]) ++right;
    for (int cx = left; cx <= right; ++cx) {
      row[cx] = false;
      Base[Plan.BaseCount++] = {static_cast<int16_t>(cx), static_cast<int16_t>(sy), code};
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= MapHeight) continue;
      // One seed for each run of the code in that row beside this one.
      const bool* next = open[ny];
      for (int cx = left; cx <= right; ++cx)
        if (next[cx] && (cx == left || !next[cx - 1])) {
          seeds[count][0] = static_cast<int16_t>(cx), seeds[count++][1] = static_cast<int16_t>(ny);
        }
    }
  }
}

void AddStamp(int x, int y) {
  int left = x - Stamp.Width / 2, top = y - Stamp.Height / 2;
  for (int y = 0; y < Stamp.Height; ++y)
    for (int x = 0; x < Stamp.Width; ++x) Add(left + x, top + y, Stamp.Cells[y][x]);
}

void AddMirrors() {
  Plan.Writes = Base;
  Plan.Count = Plan.BaseCount;
  if (MirrorAxes == MirrorNone) return;
  Plan.Writes = Mirrored;
  Plan.Count = 0;
  for (int16_t axes : {MirrorLeftRight, MirrorTopBottom, MirrorBoth}) {
    if ((MirrorAxes & axes) != axes) continue;
    for (int i = 0; i < Plan.BaseCount; ++i) {
      CellWrite w = Base[i];
      if (axes & MirrorLeftRight) w.X = static_cast<int16_t>(MapWidth - 1 - w.X);
      if (axes & MirrorTopBottom) w.Y = static_cast<int16_t>(MapHeight - 1 - w.Y);
      Mirrored[Plan.Count++] = w;
    }
  }
  for (int i = 0; i < Plan.BaseCount; ++i) Mirrored[Plan.Count++] = Base[i];
}
}  // namespace

void CycleMirror() {
  MirrorAxes = static_cast<int16_t>((MirrorAxes + 1) % 4);
}

void PaintMirrored(int16_t x, int16_t y, int16_t brush) {
  if (MirrorAxes != MirrorNone && brush >= 0 && brush < BrushCount) {
    Plan.BaseCount = 0;
    Add(x, y, BrushCodes[brush]);
    AddMirrors();
    for (int i = 0; i < Plan.Count - 1; ++i) StoreWrite(Plan.Writes[i]);
  }
  PaintCellInStroke(x, y, brush);
}

int PlanShape(Shape shape, int16_t x0, int16_t y0, int16_t x1, int16_t y1, CellCode code) {
  Plan.BaseCount = 0;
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
  return Plan.Count;
}

void PreviewPlan() {
  for (int i = 0; i < Plan.Count; ++i) {
    const CellWrite& w = Plan.Writes[i];
    DrawCellAs(w.X, w.Y, w.Code);
  }
}

void ApplyPlan(int16_t cursorX, int16_t cursorY) {
  EndStroke();  // whatever was open before is a step of its own
  for (int i = 0; i < Plan.Count; ++i) StoreWrite(Plan.Writes[i]);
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
  Plan = {};
}
