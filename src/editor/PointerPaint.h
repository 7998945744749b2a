// Painting with the pointer in the map view. The left button moves the
// cursor to the cell under the pointer and paints it, as the cursor keys and
// Space would; a drag paints every cell the pointer crosses. The right
// button picks the brush of the cell under the pointer.
#pragma once
#include "platform/Input.h"

// Acts on one pointer event (frame pixels). Positions off the map do nothing.
void TakePointer(const InputEvent& event);

// Whether a left-button drag is going on; EndDrag ends it, so that the moves
// before the next press paint nothing.
bool Dragging();
void EndDrag();
