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

// The open stroke: each cell once, with its code before the stroke and now
// (the first History.OpenCount entries; OpenSlot is 0 for every other cell).
Change Open[MapCells];
int OpenSlot[MapCells];  // 1 + its entry in Open, 0 for none

struct Step {
  long Start;  // first change in Pool, counted without wrapping
  int Count;
};
Change Pool[PoolCapacity];
Step Steps[UndoStepLimit];
struct HistoryState {
  int StepLimit = UndoStepLimit;  // steps kept, and room for each in the pool
  long PoolSize = PoolCapacity;
  int OpenCount = 0;
  // Step numbers counted without wrapping: [First, Current) can be undone,
  // [Current, Last) redone. PoolTop is where the next step's changes go.
  long First = 0, Current = 0, Last = 0;
  long PoolTop = 0;
};
HistoryState History;

Step& StepAt(long number) {
  return Steps[number % History.StepLimit];
}

void Restore(const Step& step, bool forwards) {
  for (int i = 0; i < step.Count; ++i) {
    const Change& c = Pool[(step.Start + i) % History.PoolSize];
    int16_t x = static_cast<int16_t>(c.Cell % MapWidth),
            y = static_cast<int16_t>(c.Cell / MapWidth);
    Map[y][x] = forwards ? c.After : c.Before;
    DrawCell(x, y);
  }
  MoveCursor(CursorX, CursorY);
}

void DropOpenStroke() {
  for (int i = 0; i < History.OpenCount; ++i) OpenSlot[Open[i].Cell] = 0;
  History.OpenCount = 0;
}
}  // namespace

void ClearUndo() {
  SetUndoStepLimit(History.StepLimit);
}

void SetUndoStepLimit(int steps) {
  DropOpenStroke();
  int limit = steps < 1 ? 1 : steps > UndoStepLimit ? UndoStepLimit : steps;
  History = {.StepLimit = limit, .PoolSize = static_cast<long>(limit) * MapCells};
}

void ResetUndo() {
  DropOpenStroke();
  History = {};
}

namespace {
void Record(int16_t x, int16_t y, CellCode before) {
  CellCode after = Map[y][x];
  if (after == before) return;
  int cell = y * MapWidth + x;
  if (OpenSlot[cell] != 0) {
    Open[OpenSlot[cell] - 1].After = after;
  } else {
    Open[History.OpenCount] = {static_cast<uint16_t>(cell), before, after};
    OpenSlot[cell] = ++History.OpenCount;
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
  for (int i = 0; i < History.OpenCount; ++i) {
    OpenSlot[Open[i].Cell] = 0;
    if (Open[i].Before != Open[i].After) Open[changed++] = Open[i];
  }
  History.OpenCount = 0;
  if (changed == 0) return;  // painted back to what it was, or nothing at all
  if (History.Current - History.First == History.StepLimit) ++History.First;
  StepAt(History.Current) = {History.PoolTop, changed};
  // Into the ring in at most two runs: up to its end, then from its start.
  long at = History.PoolTop % History.PoolSize;
  long first = changed < History.PoolSize - at ? changed : History.PoolSize - at;
  std::copy(Open, Open + first, Pool + at);
  std::copy(Open + first, Open + changed, Pool);
  History.PoolTop += changed;
  History.Last = ++History.Current;  // the undone steps cannot come back after a new one
}

void UndoStep() {
  EndStroke();
  if (History.Current == History.First) return;
  const Step& step = StepAt(--History.Current);
  History.PoolTop = step.Start;
  Restore(step, false);
}

void RedoStep() {
  EndStroke();
  if (History.Current == History.Last) return;
  const Step& step = StepAt(History.Current++);
  History.PoolTop = step.Start + step.Count;
  Restore(step, true);
}

int UndoStepsKept() {
  return static_cast<int>(History.Current - History.First);
}

int RedoStepsKept() {
  return static_cast<int>(History.Last - History.Current);
}
