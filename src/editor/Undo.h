// The history of strokes for undo and redo. A stroke is one Space paint,
// one press-drag-release of the left button, one drawing tool's action, or
// one run of continuous painting; the cells it changed become one step. The store is fixed: the
// oldest step goes when UndoStepLimit are kept.
#pragma once
#include <cstdint>

#include "map/MapModel.h"

constexpr uint8_t UndoCode = 26;  // Ctrl+Z; Alt+[ gives 0, then 26
constexpr uint8_t RedoCode = 25;  // Ctrl+Y; Alt+P gives 0, then 25
constexpr int UndoStepLimit = 1000;

// No steps and nothing recorded for the open stroke (at the loop's start and
// after a load, whose map the recorded cells no longer belong to).
void ClearUndo();

// PaintCell(x, y, brush), recording what it changed in the open stroke.
void PaintCellInStroke(int16_t x, int16_t y, int16_t brush);

// Stores `code` in cell (x, y) and redraws the cell, recording the change in
// the open stroke; the cursor box is left alone (the tools draw it again once
// their stroke is done).
void StoreCodeInStroke(int16_t x, int16_t y, CellCode code);

// Closes the open stroke: its changes become one step, and the steps that
// could be redone are dropped; a stroke that changed no cell is no step.
void EndStroke();

// Close the open stroke, then restore the cells of the last step (undo) or
// of the next undone one (redo), redraw each and draw the box again at the
// cursor. They do nothing when there is no such step.
void UndoStep();
void RedoStep();

// Keeps at most `steps` steps (1..UndoStepLimit) from now on, with room for
// that many steps of every cell; the history is cleared. The program keeps
// UndoStepLimit; the tests set a few to see the ring wrap.
void SetUndoStepLimit(int steps);

void ResetUndo();     // no history, UndoStepLimit steps kept, as at start
int UndoStepsKept();  // steps that undo can take back
int RedoStepsKept();  // steps that redo can apply again
