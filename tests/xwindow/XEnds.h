// How the window tests end the program: by the keys typed, or from outside
// while it waits (Ctrl-Break typed, the close button, a signal); and its
// standard error kept for reading afterwards.
#pragma once
#include <sys/mman.h>

#include <csignal>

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

// How a run ends: by the keys typed (the program's own end), or from
// outside once the keys have been read.
enum class Ending { ByKeys, CtrlBreak, Interrupt, CloseButton, Terminate, HangUp };

// Whether the way ends the program by a signal that it does not catch as a
// break (it ends by that signal, after keeping unsaved edits).
inline bool EndsBySignal(Ending how) {
  return how == Ending::Terminate || how == Ending::HangUp;
}

// Ends the program in window `w` (process `pid`) from outside, `how`;
// ByKeys does nothing.
inline void EndFromOutside(Ending how, Display* dpy, Window w, pid_t pid) {
  switch (how) {
    case Ending::ByKeys:
      break;
    case Ending::CtrlBreak:
      ASSERT_NO_FATAL_FAILURE(PressCtrlBreak(dpy));
      break;
    case Ending::CloseButton:
      PressCloseButton(dpy, w);
      break;
    case Ending::Interrupt:
      ASSERT_EQ(kill(pid, SIGINT), 0);
      break;
    case Ending::Terminate:
      ASSERT_EQ(kill(pid, SIGTERM), 0);
      break;
    case Ending::HangUp:
      ASSERT_EQ(kill(pid, SIGHUP), 0);
      break;
  }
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
