// Painting with the pointer: the cells under a press and along a drag, and
// picking a brush. The path between two pointer positions is walked cell by
// cell, so that a fast drag leaves no gaps.
#include "editor/PointerPaint.h"

#include "editor/MapView.h"
#include "editor/Undo.h"
#include "map/MapModel.h"

namespace {
// A drag going on, and the frame pixel of its last position.
struct DragState {
  bool LeftDown = false;
  int LastX = 0, LastY = 0;
};
DragState Drag;

// The cell under a frame pixel; cells beyond the map lie outside 0..63 x 0..39.
int CellOf(int pixel) {
  return pixel >= 0 ? pixel / CellSize : -((-pixel + CellSize - 1) / CellSize);
}

bool InsideMap(int x, int y) {
  return x >= 0 && x < MapWidth && y >= 0 && y < MapHeight;
}

// Moves the cursor to the cell and paints it there, as an arrow and Space.
void PaintUnderPointer(int x, int y) {
  if (!InsideMap(x, y)) return;
  MoveCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
  PaintCellInStroke(CursorX, CursorY, Brush);
}

// Paints every cell that the straight path from pixel (x0, y0) to (x1, y1)
// enters, in the order entered, leaving out the cell it starts in. Pixels
// are taken at their centres, in half-pixel units so that all is exact; a
// path through a corner enters the cell beside it first, so that the cells
// painted always share a side.
void PaintAlong(int x0, int y0, int x1, int y1) {
  constexpr long Side = 2L * CellSize;
  long ax = 2L * x0 + 1, ay = 2L * y0 + 1, bx = 2L * x1 + 1, by = 2L * y1 + 1;
  int cx = CellOf(x0), cy = CellOf(y0);
  int ex = CellOf(x1), ey = CellOf(y1);
  int sx = bx > ax ? 1 : -1, sy = by > ay ? 1 : -1;
  long dx = bx > ax ? bx - ax : ax - bx, dy = by > ay ? by - ay : ay - by;
  // Distances along each axis from the start to the next cell edge.
  long nx = sx > 0 ? (cx + 1) * Side - ax : ax - cx * Side;
  long ny = sy > 0 ? (cy + 1) * Side - ay : ay - cy * Side;
  while (cx != ex || cy != ey) {
    // The edge that the path reaches first: nx / dx against ny / dy.
    if (cy == ey || (cx != ex && nx * dy <= ny * dx)) {
      cx += sx;
      nx += Side;
    } else {
      cy += sy;
      ny += Side;
    }
    PaintUnderPointer(cx, cy);
  }
}
}  // namespace

void TakePointer(const InputEvent& event) {
  switch (event.Kind) {
    case InputKind::LeftPress:
      Drag.LeftDown = true;
      PaintUnderPointer(CellOf(event.X), CellOf(event.Y));
      break;
    case InputKind::LeftMove:
    case InputKind::LeftRelease:
      if (!Drag.LeftDown) break;
      PaintAlong(Drag.LastX, Drag.LastY, event.X, event.Y);
      Drag.LeftDown = event.Kind == InputKind::LeftMove;
      break;
    case InputKind::RightPress: {
      int x = CellOf(event.X), y = CellOf(event.Y);
      if (!InsideMap(x, y)) break;
      int16_t brush = BrushOfCode(Map[y][x]);
      if (brush >= 0) Brush = brush;  // like a brush key: nothing is redrawn
      break;
    }
    case InputKind::Key:
      break;
  }
  if (event.Kind != InputKind::RightPress) {
    Drag.LastX = event.X;
    Drag.LastY = event.Y;
  }
}

bool Dragging() {
  return Drag.LeftDown;
}

void EndDrag() {
  Drag = {};
}
