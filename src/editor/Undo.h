// The history of strokes for undo and redo. A stroke is one Space paint,
// one press-drag-release of the left button, or one run of continuous
// painting; the cells it changed become one step. The store is fixed: the
// oldest step goes when UndoStepLimit are kept.
#pragma once
#include <cstdint>

constexpr uint8_t UndoCode = 26;  // Ctrl+Z; Alt+[ gives 0, then 26
constexpr uint8_t RedoCode = 25;  // Ctrl+Y; Alt+P gives 0, then 25
constexpr int UndoStepLimit = 1000;

// No steps and nothing recorded for the open stroke (at the loop's start and
// after a load, whose map the recorded cells no longer belong to).
void ClearUndo();

// PaintCell(x, y, brush), recording what it changed in the open stroke.
void PaintCellInStroke(int16_t x, int16_t y, int16_t brush);

// Closes the open stroke: its changes become one step, and the steps that
// could be redone are dropped; a stroke that changed no cell is no step.
void EndStroke();

// Close the open stroke, then restore the cells of the last step (undo) or
// of the next undone one (redo), redraw each and draw the box again at the
// cursor. They do nothing when there is no such step.
void UndoStep();
void RedoStep();

int UndoStepsKept();  // steps that undo can take back
int RedoStepsKept();  // steps that redo can apply again
