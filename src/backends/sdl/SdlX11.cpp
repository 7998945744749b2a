/*
 * Asks the X server for the window's size through the handles SDL gives out; each false return
 * leaves width and height untouched.
 */
#include "backends/sdl/SdlX11.h"

#ifdef VURN_X11
#include <SDL_syswm.h>
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#endif

bool RealWindowSize(SDL_Window* window, int& width, int& height) {
#ifdef VURN_X11
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads this version, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes at{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &at) || at.width <= 0 ||
      at.height <= 0)
    return false;
  width = at.width;
  height = at.height;
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}
