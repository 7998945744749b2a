// Painting with the pointer: the cells under a press and along a drag,
// picking a brush, and the shape gestures. The path between two pointer
// positions is walked cell by cell, so that a fast drag leaves no gaps. A
// shape's preview is drawn over the picture as it was at the press, which is
// kept and put back whole, so that taking the preview away leaves every
// pixel as it was.
#include "editor/PointerPaint.h"

#include "editor/MapView.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "map/MapModel.h"
#include "pc/Surface.h"

namespace {
enum class Gesture : uint8_t {
  None,
  Paint,  // a plain left drag
  Held,   // a fill was done at the press; the rest of the press does nothing
  Line,   // the shapes, previewed until the release
  Rectangle,
  FilledRectangle,
  Copy,  // a middle drag: the rectangle into the stamp
  Cut,
  Place,  // the stamp under the pointer
};

// A gesture going on.
struct DragState {
  Gesture Going = Gesture::None;
  int LastX = 0, LastY = 0;      // frame pixel of the drag's last position
  int StartX = 0, StartY = 0;    // the cell of a shape gesture's press
  int ShownX = -1, ShownY = -1;  // the cell its preview was drawn for; -1: none
};

// The last plain click, which a second click on its cell takes back to fill.
struct ClickState {
  int X = -1, Y = -1;   // its cell
  CellCode Before = 0;  // the code the cell held before it
  long Steps = 0;       // the steps kept after it
  bool Done = false;    // it was the last press, released, and nothing came between
};

// The pointer's state, reset whole; its parts by their own names.
struct PointerState {
  DragState Drag;
  ClickState Click;
};
PointerState Pointer;
DragState& Drag = Pointer.Drag;
ClickState& Click = Pointer.Click;

// The map's pixels as they were at the press: every cell's 11 x 11 square.
constexpr int KeptRows = MapHeight * CellSize + 1;
uint8_t Kept[KeptRows][GraphWidth];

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
  PaintMirrored(CursorX, CursorY, Brush);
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

bool IsShape(Gesture g) {
  return g >= Gesture::Line;
}

bool IsMiddleShape(Gesture g) {
  return g == Gesture::Copy || g == Gesture::Cut || g == Gesture::Place;
}

void PutBackPicture() {
  PutImage(0, 0, GraphWidth, KeptRows, &Kept[0][0], GraphWidth);
}

// The shape that a left or middle gesture draws.
Shape ShapeOf(Gesture g) {
  switch (g) {
    case Gesture::Line:
      return Shape::Line;
    case Gesture::Rectangle:
      return Shape::Rectangle;
    case Gesture::Place:
      return Shape::Stamp;
    default:
      return Shape::FilledRectangle;
  }
}

// The selection of a middle drag: a frame in the box's colour around it.
void DrawSelection(int x0, int y0, int x1, int y1) {
  int left = (x0 < x1 ? x0 : x1) * CellSize, top = (y0 < y1 ? y0 : y1) * CellSize;
  int right = (x0 < x1 ? x1 : x0) * CellSize + CellSize;
  int bottom = (y0 < y1 ? y1 : y0) * CellSize + CellSize;
  SetColor(BoxColour(Brush));
  Rectangle(left, top, right, bottom);
  Rectangle(left + 1, top + 1, right - 1, bottom - 1);
}

// Shows the preview for the pointer on cell (x, y), none off the map.
void ShowPreview(int x, int y) {
  if (!InsideMap(x, y)) x = y = -1;
  if (x == Drag.ShownX && y == Drag.ShownY) return;
  PutBackPicture();
  Drag.ShownX = x, Drag.ShownY = y;
  if (x < 0) return;
  if (Drag.Going == Gesture::Copy || Drag.Going == Gesture::Cut) {
    DrawSelection(Drag.StartX, Drag.StartY, x, y);
    return;
  }
  PlanShape(ShapeOf(Drag.Going), static_cast<int16_t>(Drag.StartX),
            static_cast<int16_t>(Drag.StartY), static_cast<int16_t>(x), static_cast<int16_t>(y),
            BrushCodes[Brush]);
  PreviewPlan();
}

void StartShape(Gesture g, int x, int y, bool& ContinuousPaint) {
  if (!InsideMap(x, y)) return;
  if (g == Gesture::Place && Stamp.Width == 0) return;  // nothing copied yet
  if (ContinuousPaint) {
    ContinuousPaint = false;
    EndStroke();
  }
  GetImage(0, 0, GraphWidth, KeptRows, &Kept[0][0], GraphWidth);
  Drag.Going = g;
  Drag.StartX = x, Drag.StartY = y;
  Drag.ShownX = Drag.ShownY = -1;
  ShowPreview(x, y);
}

// The release of a shape gesture at cell (x, y): off the map it only takes
// the preview away.
void FinishShape(int x, int y) {
  Gesture g = Drag.Going;
  Drag.Going = Gesture::None;
  PutBackPicture();
  Drag.ShownX = Drag.ShownY = -1;
  if (!InsideMap(x, y)) return;
  auto sx = static_cast<int16_t>(Drag.StartX), sy = static_cast<int16_t>(Drag.StartY);
  auto ex = static_cast<int16_t>(x), ey = static_cast<int16_t>(y);
  if (g == Gesture::Copy || g == Gesture::Cut) {
    CopyToStamp(sx, sy, ex, ey, g == Gesture::Cut);
    return;
  }
  PlanShape(ShapeOf(g), sx, sy, ex, ey, BrushCodes[Brush]);
  ApplyPlan(ex, ey);
}

// Alt-click or double-click: the region under the pointer takes the brush.
// The first click of a double-click painted the cell; that paint is taken
// back first when it is a step of its own, so that the fill is one step of
// the region as it was; inside a run of continuous painting the region is
// that of the code the cell held before the click.
void FillUnderPointer(int x, int y, const ClickState* twice, bool& ContinuousPaint) {
  if (!InsideMap(x, y)) return;
  bool wasContinuous = ContinuousPaint;
  if (ContinuousPaint) {
    ContinuousPaint = false;
    EndStroke();
  }
  EndStroke();
  auto cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
  CellCode now = Map[y][x];
  if (twice && now != twice->Before) {
    if (!wasContinuous && twice->Steps == UndoStepsKept() && twice->Steps > 0) {
      UndoStep();
    } else {
      Map[y][x] = twice->Before;  // only for the plan: the fill writes the cell again
      PlanShape(Shape::Fill, cx, cy, cx, cy, BrushCodes[Brush]);
      Map[y][x] = now;
      ApplyPlan(cx, cy);
      return;
    }
  }
  PlanShape(Shape::Fill, cx, cy, cx, cy, BrushCodes[Brush]);
  ApplyPlan(cx, cy);
}
}  // namespace

void TakePointer(const InputEvent& event, bool& ContinuousPaint) {
  int x = CellOf(event.X), y = CellOf(event.Y);
  bool shift = event.Mods & PointerShift, ctrl = event.Mods & PointerCtrl;
  switch (event.Kind) {
    case InputKind::LeftPress: {
      // A second click fills only on the cell of a plain click just done.
      ClickState last = Click;
      bool twice = (event.Mods & PointerDouble) && !shift && !ctrl && last.Done && x == last.X &&
                   y == last.Y;
      EndDrag();
      if ((event.Mods & PointerAlt) || twice) {
        FillUnderPointer(x, y, twice && !(event.Mods & PointerAlt) ? &last : nullptr,
                         ContinuousPaint);
        Drag.Going = Gesture::Held;
      } else if (shift || ctrl) {
        StartShape(ctrl ? (shift ? Gesture::FilledRectangle : Gesture::Rectangle) : Gesture::Line,
                   x, y, ContinuousPaint);
        if (Drag.Going == Gesture::None) Drag.Going = Gesture::Held;
      } else {
        Drag.Going = Gesture::Paint;
        bool inside = InsideMap(x, y);
        CellCode before = inside ? Map[y][x] : 0;
        PaintUnderPointer(x, y);
        // What a second click on this cell takes back before it fills.
        Click.X = inside ? x : -1, Click.Y = y, Click.Before = before;
      }
      break;
    }
    case InputKind::LeftMove:
    case InputKind::LeftRelease:
      if (Drag.Going == Gesture::Paint) {
        PaintAlong(Drag.LastX, Drag.LastY, event.X, event.Y);
        if (CellOf(Drag.LastX) != x || CellOf(Drag.LastY) != y) Click.X = -1;  // a drag, no click
      } else if (IsShape(Drag.Going) && !IsMiddleShape(Drag.Going)) {
        if (event.Kind == InputKind::LeftMove)
          ShowPreview(x, y);
        else
          FinishShape(x, y);
      }
      if (event.Kind == InputKind::LeftRelease) {
        if (Drag.Going == Gesture::Paint && Click.X >= 0) {
          // The click is a step of its own, which a second click may take back.
          if (!ContinuousPaint) EndStroke();
          Click.Steps = UndoStepsKept();
          Click.Done = true;
        }
        if (Drag.Going == Gesture::Paint || Drag.Going == Gesture::Held) Drag.Going = Gesture::None;
      }
      break;
    case InputKind::RightPress: {
      Click.Done = false;
      if (!InsideMap(x, y)) break;
      int16_t brush = BrushOfCode(Map[y][x]);
      if (brush >= 0) Brush = brush;  // like a brush key: nothing is redrawn
      break;
    }
    case InputKind::MiddlePress:
      EndDrag();
      StartShape(shift  ? Gesture::Place
                 : ctrl ? Gesture::Cut
                        : Gesture::Copy,
                 x, y, ContinuousPaint);
      break;
    case InputKind::MiddleMove:
    case InputKind::MiddleRelease:
      if (!IsMiddleShape(Drag.Going)) break;
      if (event.Kind == InputKind::MiddleMove)
        ShowPreview(x, y);
      else
        FinishShape(x, y);
      break;
    case InputKind::Key:
      break;
    case InputKind::WheelUp:
    case InputKind::WheelDown:
      return;  // no paint, and a drag's path goes on from where it was
  }
  if (event.Kind != InputKind::RightPress) {
    Drag.LastX = event.X;
    Drag.LastY = event.Y;
  }
}

bool Dragging() {
  return Drag.Going == Gesture::Paint;
}

bool Previewing() {
  return IsShape(Drag.Going);
}

void EndDrag() {
  if (IsShape(Drag.Going)) PutBackPicture();
  ResetPointer();
}

void ResetPointer() {
  Pointer = {};
}
