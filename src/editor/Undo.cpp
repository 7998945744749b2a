// The stroke history: the open stroke's changes in a table of their own,
// one entry per cell, and the closed steps in a ring that can hold
// UndoStepLimit steps of every cell of the map, so no step ever has to go
// for lack of room before the step limit.
#include "editor/Undo.h"

#include <algorithm>

#include "editor/MapView.h"
#include "map/MapModel.h"

namespace {
constexpr int MapCells = MapWidth * MapHeight;
constexpr long PoolCapacity = static_cast<long>(UndoStepLimit) * MapCells;

struct Change {
  uint16_t Cell;  // y * MapWidth + x
  CellCode Before, After;
};

// The open stroke: each cell once, with its code before the stroke and now.
Change Open[MapCells];
int OpenCount = 0;
int OpenSlot[MapCells];  // 1 + its entry in Open, 0 for none

struct Step {
  long Start;  // first change in Pool, counted without wrapping
  int Count;
};
Change Pool[PoolCapacity];
Step Steps[UndoStepLimit];
int StepLimit = UndoStepLimit;  // steps kept, and room for each in the pool
long PoolSize = PoolCapacity;
// Step numbers counted without wrapping: [First, Current) can be undone,
// [Current, Last) redone. PoolTop is where the next step's changes go.
long First = 0, Current = 0, Last = 0;
long PoolTop = 0;

Step& StepAt(long number) {
  return Steps[number % StepLimit];
}

void Restore(const Step& step, bool forwards) {
  for (int i = 0; i < step.Count; ++i) {
    const Change& c = Pool[(step.Start + i) % PoolSize];
    int16_t x = static_cast<int16_t>(c.Cell % MapWidth),
            y = static_cast<int16_t>(c.Cell / MapWidth);
    Map[y][x] = forwards ? c.After : c.Before;
    DrawCell(x, y);
  }
  MoveCursor(CursorX, CursorY);
}

void DropOpenStroke() {
  for (int i = 0; i < OpenCount; ++i) OpenSlot[Open[i].Cell] = 0;
  OpenCount = 0;
}
}  // namespace

void ClearUndo() {
  DropOpenStroke();
  First = Current = Last = 0;
  PoolTop = 0;
}

void SetUndoStepLimit(int steps) {
  StepLimit = steps < 1 ? 1 : steps > UndoStepLimit ? UndoStepLimit : steps;
  PoolSize = static_cast<long>(StepLimit) * MapCells;
  ClearUndo();
}

namespace {
void Record(int16_t x, int16_t y, CellCode before) {
  CellCode after = Map[y][x];
  if (after == before) return;
  int cell = y * MapWidth + x;
  if (OpenSlot[cell] != 0) {
    Open[OpenSlot[cell] - 1].After = after;
  } else {
    Open[OpenCount] = {static_cast<uint16_t>(cell), before, after};
    OpenSlot[cell] = ++OpenCount;
  }
}
}  // namespace

void PaintCellInStroke(int16_t x, int16_t y, int16_t brush) {
  CellCode before = Map[y][x];
  PaintCell(x, y, brush);
  Record(x, y, before);
}

void StoreCodeInStroke(int16_t x, int16_t y, CellCode code) {
  CellCode before = Map[y][x];
  Map[y][x] = code;
  DrawCell(x, y);
  Record(x, y, before);
}

void EndStroke() {
  int changed = 0;
  for (int i = 0; i < OpenCount; ++i) {
    OpenSlot[Open[i].Cell] = 0;
    if (Open[i].Before != Open[i].After) Open[changed++] = Open[i];
  }
  OpenCount = 0;
  if (changed == 0) return;  // painted back to what it was, or nothing at all
  if (Current - First == StepLimit) ++First;
  StepAt(Current) = {PoolTop, changed};
  // Into the ring in at most two runs: up to its end, then from its start.
  long at = PoolTop % PoolSize;
  long first = changed < PoolSize - at ? changed : PoolSize - at;
  std::copy(Open, Open + first, Pool + at);
  std::copy(Open + first, Open + changed, Pool);
  PoolTop += changed;
  Last = ++Current;  // the undone steps cannot come back after a new one
}

void UndoStep() {
  EndStroke();
  if (Current == First) return;
  const Step& step = StepAt(--Current);
  PoolTop = step.Start;
  Restore(step, false);
}

void RedoStep() {
  EndStroke();
  if (Current == Last) return;
  const Step& step = StepAt(Current++);
  PoolTop = step.Start + step.Count;
  Restore(step, true);
}

int UndoStepsKept() {
  return static_cast<int>(Current - First);
}

int RedoStepsKept() {
  return static_cast<int>(Last - Current);
}
