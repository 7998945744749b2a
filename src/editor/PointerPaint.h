// Painting with the pointer in the map view. The left button moves the
// cursor to the cell under the pointer and paints it, as the cursor keys and
// Space would; a drag paints every cell the pointer crosses. The right
// button picks the brush of the cell under the pointer.
//
// With modifiers the left button draws shapes from the press to the release:
// Shift a line, Ctrl a rectangle, Ctrl+Shift a filled one; Alt or a
// double-click fills. A middle-button drag copies a rectangle into the stamp
// (with Ctrl: cuts it), and Shift with the middle button places the stamp.
// The shape is previewed while the button is held; Esc, any other key or a
// release off the map takes the preview away and draws nothing.
#pragma once
#include "pc/Input.h"

// Acts on one pointer event (frame pixels). Positions off the map do nothing.
// A shape gesture first ends continuous painting, as undo does.
void TakePointer(const InputEvent& event, bool& ContinuousPaint);

// Whether a left-button drag is painting; EndDrag ends it (and takes away a
// shape's preview), so that the moves before the next press do nothing.
bool Dragging();
void EndDrag();

// Whether a shape gesture shows its preview now.
bool Previewing();

// No gesture and no click, as at program start, drawing nothing.
void ResetPointer();
