#include "backends/sdl/SdlDisplay.h"

#include <SDL.h>

#include <cstring>

#include "runtime/Process.h"

#ifdef VURN_X11
#include <X11/Xlib.h>

namespace {
void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

// Xlib ends the process when this returns, so it never does.
int DisplayLost(Display*) {
  Say("vurnmap: the connection to the display was lost\n");
  EndProgram(LostDisplayExit);
}

// A request that no part of the program guards against failing: Xlib's own
// handler would print it and end the process without the end hooks.
int DisplayRefused(Display* display, XErrorEvent* error) {
  char text[128] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  Say("vurnmap: the display refused a request: ");
  Say(text);
  Say("\n");
  EndProgram(LostDisplayExit);
}
}  // namespace

void WatchDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(DisplayLost);
  XSetErrorHandler(DisplayRefused);
}
#else
void WatchDisplay() {}
#endif
