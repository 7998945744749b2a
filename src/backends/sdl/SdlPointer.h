// The window's pointer: where a pointer position lies on the picture, and
// which mouse events reach the key loop. Pure functions of the SDL event
// data, checked without a window, and the glue that feeds the input buffer.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "pc/Input.h"

struct FramePoint {
  int16_t X, Y;
};

// A pointer position (x, y) in the coordinates of a window winW x winH
// whose drawable is drawW x drawH pixels, as a pixel of the 640 x 480
// frame, which is shown at scale max(1, min(drawW / 640, drawH / 480)) and
// centred. Positions off the picture give pixels outside 0..639 x 0..479.
FramePoint WindowToFrame(int x, int y, int winW, int winH, int drawW, int drawH);

// Which input a mouse event gives, if any: left press, move and release,
// and right press. A move counts only while the left button is held, which
// `leftHeld` tracks from event to event; a move that shows the button up
// ends the drag as a release would. Other buttons give nothing.
bool PointerInputOf(const SDL_Event& e, bool& leftHeld, InputKind& kind);
// The same for the middle button: press, move while held, release.
bool MiddleInputOf(const SDL_Event& e, bool& middleHeld, InputKind& kind);
// Both: a move with both buttons held is the left button's.
bool PointerInputOf(const SDL_Event& e, bool& leftHeld, bool& middleHeld, InputKind& kind);

// The pointer events' modifiers for SDL's modifier state, and for a press
// the number of clicks SDL counted (2 or more: a double-click).
uint8_t PointerModsOf(uint16_t keyMod, int clicks);
// Notes the modifier state of a key event. Mouse events take the state of
// the last key event before them, so that a modifier released while events
// still wait does not change what the earlier ones meant.
void NoteKeyModifiers(uint16_t keyMod);

// Keeps the pointer's motion out of SDL's event queue unless the left or
// middle button is held, so that a pointer moving over an idle window wakes nothing. Each
// motion is judged by the buttons held when it happened, so none of a drag
// is lost however many events wait.
void StartPointer();

// Takes one mouse event of the window: pushes what it gives at its frame
// pixel and returns whether it pushed anything.
bool TakePointerEvent(const SDL_Event& e);
