// A small X client for bench/whole-program.sh: starts a program and times
// its first frame, presses keys in its window, and waits for its picture to
// change. Works on any X server; the script runs it on its own Xvfb.
//
//   vurn_window_probe launch CMD [ARGS...]
//       starts CMD and prints "pid=P window=W first_frame_ms=T" once the
//       window's bottom-right corner, white beforehand (the root's colour),
//       turns black: the first frame presented. CMD keeps running.
//   vurn_window_probe key WINDOW KEYSYM
//       focuses WINDOW and presses and releases the key (through XTest).
//   vurn_window_probe wait-drawn WINDOW X Y W H
//       waits until a pixel of that area of WINDOW is not black; prints
//       "drawn_ms=T".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr long TimeoutMs = 20000;

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void SleepMs(double ms) {
  long ns = static_cast<long>(ms * 1e6);
  timespec t{ns / 1000000000, ns % 1000000000};
  nanosleep(&t, nullptr);
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// The pid that a window's owner put into _NET_WM_PID, or -1.
long WindowPid(Display* d, Window w) {
  static Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// A viewable window of that pid anywhere below `w`, or 0.
Window FindWindowOf(Display* d, Window w, long pid) {
  XWindowAttributes a;
  if (WindowPid(d, w) == pid && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
    return w;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindowOf(d, children[i], pid);
    if (children) XFree(children);
  }
  return found;
}

// 1: every pixel of the area black; 0: some pixel not black; -1: unreadable.
int AreaBlack(Display* d, Window w, int x, int y, int width, int height) {
  XImage* image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return -1;
  int black = 1;
  for (int j = 0; j < height && black; ++j)
    for (int i = 0; i < width; ++i)
      if ((XGetPixel(image, i, j) & 0xFFFFFF) != 0) {
        black = 0;
        break;
      }
  XDestroyImage(image);
  return black;
}

int Launch(Display* d, char** command) {
  Window rootWindow = DefaultRootWindow(d);
  XSetWindowBackground(d, rootWindow, WhitePixel(d, DefaultScreen(d)));
  XClearWindow(d, rootWindow);
  XSync(d, False);

  double start = NowMs();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // The probe's output is read by its caller; the program must not hold it open.
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
  }
  if (pid < 0) return 1;
  Window w = 0;
  while (NowMs() - start < TimeoutMs) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "%s ended before its first frame\n", command[0]);
      return 1;
    }
    // Searched anew each time: SDL may replace its first window by another
    // when it sets up the renderer.
    w = FindWindowOf(d, rootWindow, pid);
    XWindowAttributes a;
    if (w && XGetWindowAttributes(d, w, &a) && a.width >= 16 && a.height >= 16 &&
        AreaBlack(d, w, a.width - 16, a.height - 16, 8, 8) == 1) {
      std::printf("pid=%d window=%lu first_frame_ms=%.1f\n", pid, w, NowMs() - start);
      return 0;
    }
    SleepMs(0.5);
  }
  std::fprintf(stderr, "no first frame from %s within %ld ms (%s)\n", command[0], TimeoutMs,
               w ? "its window's corner never turned black" : "no window of its own shown");
  kill(pid, SIGKILL);
  return 1;
}

int Key(Display* d, Window w, const char* name) {
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) {
    std::fprintf(stderr, "unknown key %s\n", name);
    return 1;
  }
  XRaiseWindow(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  SleepMs(20);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
  return 0;
}

int WaitDrawn(Display* d, Window w, int x, int y, int width, int height) {
  double start = NowMs();
  while (NowMs() - start < TimeoutMs) {
    if (AreaBlack(d, w, x, y, width, height) == 0) {
      std::printf("drawn_ms=%.1f\n", NowMs() - start);
      return 0;
    }
    SleepMs(1);
  }
  std::fprintf(stderr, "area still black after %ld ms\n", TimeoutMs);
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "cannot open display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  int rc = 2;
  if (argc >= 3 && std::strcmp(argv[1], "launch") == 0) {
    rc = Launch(d, argv + 2);
  } else if (argc == 4 && std::strcmp(argv[1], "key") == 0) {
    rc = Key(d, std::strtoul(argv[2], nullptr, 0), argv[3]);
  } else if (argc == 7 && std::strcmp(argv[1], "wait-drawn") == 0) {
    rc = WaitDrawn(d, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atoi(argv[4]),
                   std::atoi(argv[5]), std::atoi(argv[6]));
  } else {
    std::fprintf(stderr,
                 "usage: %s launch CMD... | key WINDOW KEYSYM | wait-drawn WINDOW X Y W H\n",
                 argv[0]);
  }
  XCloseDisplay(d);
  return rc;
}
