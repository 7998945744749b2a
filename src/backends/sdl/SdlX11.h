// What SDL does not tell of its window, asked of the window system itself.
#pragma once
#include <SDL.h>

// The window's size as the X server has it, which after a fullscreen request
// that no window manager carried out differs from SDL's. False when the
// window is not an X11 one (or the build has no Xlib).
bool RealWindowSize(SDL_Window* window, int& width, int& height);
