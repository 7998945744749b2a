// Ways to end the program in its window that the window tests share:
// Ctrl-Break typed, the close button, and its standard error kept for
// reading afterwards.
#pragma once
#include <sys/mman.h>

#include "xwindow/XHarness.h"

namespace xwindow {

// Ctrl-Break: Control held down while Pause is pressed.
inline void PressCtrlBreak(Display* dpy) {
  KeyCode control = XKeysymToKeycode(dpy, XK_Control_L);
  KeyCode pause = XKeysymToKeycode(dpy, XK_Pause);
  ASSERT_NE(pause, 0) << "the X keyboard has no Pause key";
  XTestFakeKeyEvent(dpy, control, True, KeyGapMs);
  XTestFakeKeyEvent(dpy, pause, True, KeyGapMs);
  XTestFakeKeyEvent(dpy, pause, False, 0);
  XTestFakeKeyEvent(dpy, control, False, 0);
  XSync(dpy, False);
}

// A file in memory that the program gets as its standard error.
struct ErrorCapture {
  int Fd = memfd_create("stderr", 0);
  ~ErrorCapture() {
    if (Fd >= 0) close(Fd);
  }
  std::string Text() const {
    std::string text;
    char buffer[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(Fd, buffer, sizeof buffer, at)) > 0; at += n)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
};

// A picture that is black all over: the graphics screen just entered.
inline Picture BlackScreen() {
  return Picture(Width * Height, 0);
}

}  // namespace xwindow
