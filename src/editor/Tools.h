// The drawing tools: lines, rectangles, fills, the stamp, and mirror
// painting. Each tool's action is one stroke of the history (Undo.h). A shape
// is first planned as a list of cell writes, which either goes into the map
// or, while a pointer gesture is still held, is only drawn as a preview.
#pragma once
#include <cstdint>

#include "map/MapModel.h"

// The tools' keys: control codes that no key of the editor's table takes and
// that no key the editor names gives (Ctrl+C, and the line editor's Ctrl+A,
// Ctrl+D, Ctrl+F, Ctrl+S, Backspace, Tab, Enter and Esc stay free). As every
// code, each also comes as the scan code after a 0.
constexpr uint8_t FilledRectangleCode = 2;  // Ctrl+B
constexpr uint8_t FlipLeftRightCode = 5;    // Ctrl+E
constexpr uint8_t FillCode = 7;             // Ctrl+G
constexpr uint8_t MarkCode = 11;            // Ctrl+K
constexpr uint8_t LineCode = 12;            // Ctrl+L
constexpr uint8_t CopyCode = 14;            // Ctrl+N; Alt+Backspace gives 0, then 14
constexpr uint8_t RectangleCode = 18;       // Ctrl+R; Alt+E gives 0, then 18
constexpr uint8_t HalfTurnCode = 20;        // Ctrl+T; Alt+T gives 0, then 20
constexpr uint8_t FlipTopBottomCode = 21;   // Ctrl+U; Alt+Y gives 0, then 21
constexpr uint8_t PlaceCode = 22;           // Ctrl+V; Alt+U gives 0, then 22
constexpr uint8_t MirrorCode = 23;          // Ctrl+W; Alt+I gives 0, then 23
constexpr uint8_t CutCode = 24;             // Ctrl+X; Alt+O gives 0, then 24

// Mirror painting: the centre lines that every stroke is also applied about.
// Left-right mirrors about the vertical centre line (column x to 63 - x),
// top-bottom about the horizontal one (row y to 39 - y).
constexpr int16_t MirrorNone = 0;
constexpr int16_t MirrorLeftRight = 1;
constexpr int16_t MirrorTopBottom = 2;
constexpr int16_t MirrorBoth = 3;
extern int16_t MirrorAxes;  // off at start, kept for the run
// None, left-right, top-bottom, both, none again.
void CycleMirror();

// PaintCellInStroke(x, y, brush), and with mirror painting on also the
// mirror images of the cell (those first, so that the box ends on the cursor).
void PaintMirrored(int16_t x, int16_t y, int16_t brush);

// The shapes between two cells (x0, y0) and (x1, y1).
enum class Shape : uint8_t {
  Line,             // every cell the line between the cells' centres crosses
  Rectangle,        // the outline of the rectangle with these opposite corners
  FilledRectangle,  // all of it
  Fill,             // the 4-connected region of (x1, y1)'s code
  Stamp,            // the stamp with its middle cell on (x1, y1)
};

// Plans `shape` painted with `code` (the stamp brings its own codes),
// mirrored as MirrorAxes says; cells outside the map are dropped. Returns the
// number of cell writes planned.
int PlanShape(Shape shape, int16_t x0, int16_t y0, int16_t x1, int16_t y1, CellCode code);
// Draws the planned writes as the cells would look, leaving Map as it is.
void PreviewPlan();
// Stores the planned writes as one stroke of their own, then draws the
// cursor box on (cursorX, cursorY), which becomes the cursor.
void ApplyPlan(int16_t cursorX, int16_t cursorY);

// The one stamp of the run: a rectangle of cells, empty until copied. It is
// placed with its middle cell (column Width / 2, row Height / 2) on the cell
// given, so that it can hang over every edge of the map.
struct StampCells {
  int16_t Width = 0, Height = 0;
  CellCode Cells[MapHeight][MapWidth] = {};
};
extern StampCells Stamp;

// Copies the rectangle with the opposite corners (x0, y0), (x1, y1) into the
// stamp. A cut also clears the rectangle to the clear brush, as one stroke,
// and leaves the box on (x1, y1).
void CopyToStamp(int16_t x0, int16_t y0, int16_t x1, int16_t y1, bool cut);
// Turns the stamp over: left-right, top-bottom, or both (a half-turn).
void FlipStamp(bool leftRight, bool topBottom);

// No stamp and no mirror, as at program start.
void ResetTools();
