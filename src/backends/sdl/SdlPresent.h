// The window backend's picture (SdlPresent.cpp): the 640 x 480 frame of
// colour numbers shown at the largest whole scale that fits the window,
// centred on black. Where the video driver gives a framebuffer of its own
// (X11) the frame goes into the window surface without GL; elsewhere through
// an SDL renderer. The way is chosen once, when the window opens.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "pc/Surface.h"

// Picks the way for this window. VURN_PRESENT=surface or =renderer forces
// one; VURN_DEBUG set (not "0") logs the choice in one line on stderr.
// False when the frame cannot be shown at all.
bool OpenPresent(SDL_Window* window);

// Shows a new frame. Only the rectangles that differ from the frame shown
// before are redrawn, unless `whole` (the window lost its picture too).
void PresentFrame(const uint8_t frame[GraphHeight][GraphWidth], bool whole);

// Shows the last frame again, all of it: after an expose or a size change.
void RedrawFrame();

// The renderer's textures went with its device; made anew.
void PresentDeviceLost();

// The window's size may have changed (or a fullscreen request been made):
// what shows is read again from the system.
void PresentSizeChanged();

// The window's size in its own coordinates and in pixels of the part of the
// picture's output that shows (the window surface or the renderer's
// output), which the pointer is mapped through: SDL's sizes, cut to the
// window's real size where the system says it is smaller.
void PresentedArea(int& windowW, int& windowH, int& width, int& height);

// "surface" or "renderer", once OpenPresent succeeded.
const char* PresentWay();
