// The harness of the real-window tests: a private X server (Xvfb), the
// program under test in a child process, keys typed through XTest, the
// window's pixels read back, and the headless twin run with the same keys.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/Backend.h"
#include "support/TestSupport.h"

// Last: Xlib's macros (None, Bool, Status, True, False) would break the rest.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace xwindow {

constexpr int Width = GraphWidth;
constexpr int Height = GraphHeight;
constexpr int PollMs = 50;         // between two looks at the window or the process
constexpr int PatienceMs = 10000;  // the longest any single wait may take
constexpr int KeyGapMs = 3;        // server-side gap before each key press
constexpr const char* WindowTitle = ProgramTitle;

using Clock = std::chrono::steady_clock;
using Picture = std::vector<uint32_t>;  // Width x Height pixels 0xRRGGBB, row by row

inline void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Every program the tests start (the window program and its sound library,
// the window manager) keeps its per-user files in this build folder: a home
// and a runtime folder of the tests' own, never the user's home or /tmp.
inline const bool UserFoldersInTheBuild = [] {
  std::string home = VURN_DIAGNOSIS_DIR "/home", runtime = VURN_DIAGNOSIS_DIR "/runtime";
  mkdir(home.c_str(), 0700);
  mkdir(runtime.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) unsetenv(name);
  return true;
}();

inline Clock::time_point DeadlineIn(int ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

inline std::string SampleMap() {
  return ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
}

// ---- Keys: what is pressed on the X keyboard, and what the program reads ----

struct Key {
  KeySym Sym;              // pressed with Shift when the key's plain symbol differs
  std::vector<int> Codes;  // the key codes (or twin markers) the program reads
};
using Keys = std::vector<Key>;

const Key Enter{XK_Return, {13}};
const Key Left{XK_Left, {0, 75}};
const Key Right{XK_Right, {0, 77}};
const Key Up{XK_Up, {0, 72}};
const Key Down{XK_Down, {0, 80}};

// Printable characters have keysyms equal to their codes; CR stands for Enter.
inline Keys Type(std::string_view text) {
  Keys keys;
  for (unsigned char c : text) keys.push_back(c == '\r' ? Enter : Key{static_cast<KeySym>(c), {c}});
  return keys;
}

inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- The headless twin ----

struct TwinResult {
  int Code;
  Picture Screen;
  std::string Stdout;
  std::string Saved;  // the file named `savedName`, if asked for
  size_t Tones = 0;   // the tones it played
};

// What the twin's screen shows now, as the window's pixels would.
inline Picture TwinScreen() {
  static uint8_t frame[Height][Width];
  ComposeFrame(frame);
  Picture picture(Width * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) picture[y * Width + x] = PaletteRgb[frame[y][x] & 0x0F];
  return picture;
}

inline TwinResult RunTwin(const Keys& keys, bool withMap, bool breakAtEnd = false,
                          const char* savedName = nullptr) {
  ScratchDir dir;
  if (withMap) WriteFileBytes("map.txt", SampleMap());
  ResetProgram();
  for (const Key& key : keys)
    for (int code : key.Codes) HeadlessKeys({code});
  if (breakAtEnd) HeadlessKeys({ScriptBreak});
  TwinResult result;
  result.Code = HeadlessRun(+[] { ProgramMain(); });
  result.Screen = TwinScreen();
  result.Stdout.assign(HeadlessStdout.begin(), HeadlessStdout.end());
  result.Tones = HeadlessTones.size();
  if (savedName) result.Saved = ReadFileBytes(savedName);
  return result;
}

// ---- Child processes ----

inline void KillAndReap(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

inline std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// ---- The private X server ----

inline int XErrors = 0;
inline int CountXError(Display*, XErrorEvent*) {
  ++XErrors;
  return 0;
}

struct XServer {
  pid_t Pid = -1;
  Display* Dpy = nullptr;
  std::string Name;  // ":93"

  ~XServer() { Stop(); }

  // Starts Xvfb on a display that it picks itself and announces through
  // -displayfd, so that suites running at once never collide; returns why
  // not. `screen` is the screen's size, e.g. "1280x1024".
  std::string Start(const std::string& screen = "1280x1024") {
    std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return "Xvfb is not installed: the window tests need the Debian package xvfb";
    std::string number = Launch(xvfb, screen);
    if (number.empty()) return "Xvfb did not start (see xvfb-*.log in " VURN_DIAGNOSIS_DIR ")";
    Name = ":" + number;
    Dpy = XOpenDisplay(Name.c_str());
    if (!Dpy) return "Xvfb on " + Name + " accepts no connection";
    XSetErrorHandler(CountXError);
    int event, error, major, minor;
    if (!XTestQueryExtension(Dpy, &event, &error, &major, &minor))
      return "the X server on " + Name + " has no XTest extension";
    return "";
  }

  // The display number once Xvfb announces through -displayfd that it
  // accepts connections; empty when it does not.
  std::string Launch(const std::string& xvfb, const std::string& screen) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return "";
    std::string log = VURN_DIAGNOSIS_DIR "/xvfb-" + std::to_string(getpid()) + ".log";
    // SIGTERM when the test process ends, so that it removes its lock and socket.
    Pid = StartChild(
        [&] {
          int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          int nullFd = open("/dev/null", O_RDONLY);
          if (nullFd >= 0) dup2(nullFd, 0);
          if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
          }
          dup2(ready[1], 3);
          if (ready[1] == 3) fcntl(3, F_SETFD, 0);
          std::string size = screen + "x24";
          ExecProgram(xvfb,
                      {"-nolisten", "tcp", "-noreset", "-screen", "0", size, "-displayfd", "3"});
        },
        SIGTERM);
    close(ready[1]);
    std::string said;
    auto deadline = DeadlineIn(PatienceMs);
    while (Pid > 0 && said.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{ready[0], POLLIN, 0};
      if (poll(&p, 1, PollMs) <= 0) continue;
      char buffer[32];
      ssize_t n = read(ready[0], buffer, sizeof buffer);
      if (n <= 0) break;  // it exited without announcing a display
      said.append(buffer, n);
    }
    close(ready[0]);
    if (Pid > 0 && said.size() > 1 && said.back() == '\n' && waitpid(Pid, nullptr, WNOHANG) == 0)
      return said.substr(0, said.size() - 1);
    KillAndReap(Pid);
    return "";
  }

  void Stop() {
    if (Dpy) XCloseDisplay(Dpy);
    Dpy = nullptr;
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    auto deadline = DeadlineIn(3000);
    while (Clock::now() < deadline) {
      if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
        Pid = -1;
        return;
      }
      Pause(10);
    }
    KillAndReap(Pid);
  }
};

// ---- The program under test ----

// The program's end (ChildEnd) once it has ended: ExitCode -1 when a
// signal ended it, and Stdout, read as it comes.
struct Program : ChildEnd {
  pid_t Pid = -1;
  int OutFd = -1;
  bool Ended = false;
  std::string StderrFile;                      // when set, standard error goes to this file
  int StdinFd = -1;                            // the program's standard input (default /dev/null)
  int StderrFd = -1;                           // its standard error (default the test's own)
  std::string Path = VURN_PROGRAM;             // the program's file: the one built, or a copy
  std::vector<std::pair<int, rlim_t>> Limits;  // setrlimit resources and soft limits

  ~Program() {
    KillAndReap(Pid);
    if (OutFd >= 0) close(OutFd);
  }

  // Runs the program in `dir` with `args` after its name; `env` holds extra
  // NAME=VALUE settings.
  bool Start(const std::string& dir, const std::string& display,
             const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    Pid = StartChild([&] {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("DISPLAY", display.c_str(), 1);
      int nullFd = open("/dev/null", O_RDONLY);
      dup2(StdinFd >= 0 ? StdinFd : nullFd, 0);
      if (StderrFd >= 0) dup2(StderrFd, 2);
      dup2(out[1], 1);
      if (!StderrFile.empty()) {
        int errFd = open(StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd >= 0) dup2(errFd, 2);
      }
      for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
      // Under limits the program starts as from a shell, with only its
      // three standard descriptors.
      if (!Limits.empty())
        for (int fd = 3; fd < 1024; ++fd) close(fd);
      for (auto [resource, value] : Limits) {
        rlimit limit{};
        getrlimit(resource, &limit);
        limit.rlim_cur = value;
        setrlimit(resource, &limit);
      }
      ExecProgram(Path, args);
    });
    close(out[1]);
    OutFd = out[0];
    fcntl(OutFd, F_SETFL, O_NONBLOCK);
    return Pid > 0;
  }

  void Drain() {
    char buffer[4096];
    ssize_t n;
    while (OutFd >= 0 && (n = read(OutFd, buffer, sizeof buffer)) > 0) Stdout.append(buffer, n);
  }

  // Notices the end without waiting.
  bool HasEnded() {
    Drain();
    int status = 0;
    if (!Ended && Pid > 0 && waitpid(Pid, &status, WNOHANG) == Pid) {
      Ended = true;
      Pid = -1;
      ChildEnd how = EndOfStatus(status);
      ExitCode = how.ExitCode;
      Signal = how.Signal;
      Drain();
    }
    return Ended;
  }

  // The exit code; -1 when a signal ended it, -2 when it did not end in time
  // (it is killed then).
  int WaitForExit() {
    auto deadline = DeadlineIn(PatienceMs);
    while (!HasEnded()) {
      if (Clock::now() >= deadline) {
        KillAndReap(Pid);
        return -2;
      }
      pollfd p{OutFd, POLLIN, 0};
      poll(&p, 1, PollMs);
    }
    return ExitCode;
  }
};

// ---- The window ----

// The program's title: WindowTitle, then " - " and the map file's name once
// one is set.
inline bool IsProgramTitle(std::string_view title) {
  std::string_view head = WindowTitle;
  return title.substr(0, head.size()) == head &&
         (title.size() == head.size() || title.substr(head.size(), 3) == " - ");
}

// The window's UTF-8 title (_NET_WM_NAME), empty when it has none.
inline std::string NetWmName(Display* dpy, Window w) {
  std::string title;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (format == 8) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

inline bool HasTitle(Display* dpy, Window w) {
  bool match = false;
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    match = IsProgramTitle(name);
    XFree(name);
  }
  return match || IsProgramTitle(NetWmName(dpy, w));
}

// The window manager's message for the close button.
inline void PressCloseButton(Display* dpy, Window w) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &close);
  XSync(dpy, False);
}

inline Window FindTitled(Display* dpy, Window parent) {
  Window root, up, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i)
    found = HasTitle(dpy, children[i]) ? children[i] : FindTitled(dpy, children[i]);
  if (children) XFree(children);
  return found;
}

// The window's drawing area from its top-left corner, width x height
// pixels; false when it cannot be read.
inline bool GrabWindow(Display* dpy, Window w, Picture& out, int width = Width,
                       int height = Height) {
  XImage* image = XGetImage(dpy, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  auto shiftOf = [](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return shift;
  };
  int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask),
      bs = shiftOf(image->blue_mask);
  out.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint32_t r = ((p & image->red_mask) >> rs) & 0xFF;
      uint32_t g = ((p & image->green_mask) >> gs) & 0xFF;
      uint32_t b = ((p & image->blue_mask) >> bs) & 0xFF;
      out[y * width + x] = r << 16 | g << 8 | b;
    }
  XDestroyImage(image);
  return true;
}

// What a drawing area of width x height shows of a 640 x 480 frame: the
// frame at the largest whole scale that fits (at least 1), centred on black.
inline Picture Placed(const Picture& frame, int width, int height) {
  int scale = std::max(1, std::min(width / Width, height / Height));
  int left = (width - Width * scale) / 2, top = (height - Height * scale) / 2;
  Picture out(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int fx = (x - left) / scale, fy = (y - top) / scale;
      if (x >= left && y >= top && fx < Width && fy < Height)
        out[y * width + x] = frame[fy * Width + fx];
    }
  return out;
}

// The pixels in which two pictures differ; all of `want` when their sizes do.
inline long DifferingPixels(const Picture& got, const Picture& want) {
  if (got.size() != want.size()) return static_cast<long>(want.size());
  long differing = 0;
  for (size_t i = 0; i < want.size(); ++i) differing += got[i] != want[i];
  return differing;
}

inline void WritePpm(const std::string& path, const Picture& picture, int width = Width,
                     int height = Height) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (uint32_t p : picture) {
    char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

// Waits until the program shows its window: titled, viewable and showing a
// picture, for the renderer may replace the first window by a new one
// before it draws. A window larger than the screen counts once viewable, as
// its pixels cannot all be read. `serve`, if given, runs first in each round
// (the stand-in for a window manager).
inline void AwaitShownWindow(Display* dpy, Program& real, Window& win,
                             const std::function<void()>& serve = {}) {
  auto deadline = DeadlineIn(PatienceMs);
  std::string seenLast = "no window with the program's title";
  for (;;) {
    if (serve) serve();
    XErrors = 0;
    win = FindTitled(dpy, DefaultRootWindow(dpy));
    XWindowAttributes at{};
    if (win && XGetWindowAttributes(dpy, win, &at) && at.map_state == IsViewable && !XErrors) {
      if (at.width > DisplayWidth(dpy, 0) || at.height > DisplayHeight(dpy, 0)) return;
      Picture seen;
      if (GrabWindow(dpy, win, seen, at.width, at.height) && !XErrors &&
          std::any_of(seen.begin(), seen.end(), [](uint32_t p) { return p != 0; }))
        return;
      seenLast = "a " + std::to_string(at.width) + " x " + std::to_string(at.height) +
                 (XErrors ? " window that cannot be read" : " window, all black");
    }
    ASSERT_FALSE(real.HasEnded()) << "the program ended before showing its window; stdout: "
                                  << real.Stdout;
    ASSERT_LT(Clock::now(), deadline) << "no viewable window titled \"" << WindowTitle
                                      << "\" that shows a picture; last seen: " << seenLast;
    Pause(PollMs);
  }
}

// Polls until the program's window is width x height and shows `frame`
// placed in it; of a window larger than the screen, whose pixels cannot all
// be read, only the size counts. The window is looked for again each round,
// as the renderer may replace it; `serve`, if given, runs first.
inline void ExpectPlacedFrame(Display* dpy, Program& real, Window& win, const Picture& frame,
                              int width, int height, const char* after,
                              const std::function<void()>& serve = {}) {
  bool readable = width <= DisplayWidth(dpy, 0) && height <= DisplayHeight(dpy, 0);
  Picture want = Placed(frame, width, height), got;
  XWindowAttributes at{};
  auto deadline = DeadlineIn(PatienceMs);
  for (;;) {
    if (serve) serve();
    XErrors = 0;
    if (Window found = FindTitled(dpy, DefaultRootWindow(dpy))) win = found;
    if (XGetWindowAttributes(dpy, win, &at) && !XErrors && at.map_state == IsViewable &&
        at.width == width && at.height == height) {
      if (!readable) return;
      if (GrabWindow(dpy, win, got, width, height) && !XErrors && got == want) return;
    }
    if (Clock::now() >= deadline || real.HasEnded()) break;
    Pause(PollMs);
  }
  ADD_FAILURE() << "after " << after << " the window is " << at.width << " x " << at.height
                << ", wanted " << width << " x " << height << "; " << DifferingPixels(got, want)
                << " pixels differ from the frame placed in it";
}

// One key through XTest, with the modifier `held`, if any, around it.
inline void PressKeySym(Display* dpy, KeySym sym, KeySym held = 0) {
  KeyCode code = XKeysymToKeycode(dpy, sym), holdCode = held ? XKeysymToKeycode(dpy, held) : 0;
  if (holdCode) XTestFakeKeyEvent(dpy, holdCode, True, KeyGapMs);
  XTestFakeKeyEvent(dpy, code, True, KeyGapMs);
  XTestFakeKeyEvent(dpy, code, False, 0);
  if (holdCode) XTestFakeKeyEvent(dpy, holdCode, False, 0);
  XSync(dpy, False);
}

// Puts the pointer at (x, y) in the window and gives it the keyboard focus.
inline void FocusWindow(Display* dpy, Window win, int x, int y) {
  int rootX, rootY;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
  XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
}

inline std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// ---- The fixture: one X server per test process, one program per test ----

class WindowTest : public ::testing::Test {
 protected:
  static inline XServer Server;
  ScratchDir RealDir;  // where the real program runs
  Program Real;        // ended before its folder goes
  Window Win = 0;

  static void TearDownTestSuite() { Server.Stop(); }

  void SetUp() override {
    if (!Server.Dpy) {
      std::string why = Server.Start();
      if (!why.empty()) {
        Server.Stop();
        FAIL() << why;
      }
    }
  }

  // Starts the program (with the sample map.txt or without) and waits for
  // its window to show the banner; the window then gets the keyboard focus
  // and the pointer. Only a window that shows something counts: the
  // renderer may replace the first window by a new one before it draws.
  void Launch(bool withMap, const std::vector<std::string>& args = {},
              const std::vector<std::string>& env = {}) {
    if (withMap) WriteFileBytes(RealDir.Path + "/map.txt", SampleMap());
    ASSERT_TRUE(Real.Start(RealDir.Path, Server.Name, args, env)) << "cannot start " VURN_PROGRAM;
    ASSERT_NO_FATAL_FAILURE(AwaitShownWindow(Server.Dpy, Real, Win));
    XWindowAttributes at{};
    XGetWindowAttributes(Server.Dpy, Win, &at);
    ASSERT_EQ(at.width, Width) << "the window's drawing area should start 640 wide";
    ASSERT_EQ(at.height, Height) << "the window's drawing area should start 480 high";
    FocusWindow(Server.Dpy, Win, Width / 2, Height / 2);
  }

  // Types keys through the X server; Shift goes down for shifted symbols.
  void Press(const Keys& keys) {
    Display* dpy = Server.Dpy;
    KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    for (const Key& key : keys) {
      KeyCode code = XKeysymToKeycode(dpy, key.Sym);
      ASSERT_NE(code, 0) << "no key on the X keyboard gives keysym " << key.Sym;
      bool shifted = XkbKeycodeToKeysym(dpy, code, 0, 0) != key.Sym;
      // The gap keeps a repeated key from looking like auto-repeat.
      if (shifted) XTestFakeKeyEvent(dpy, shift, True, KeyGapMs);
      XTestFakeKeyEvent(dpy, code, True, shifted ? 0 : KeyGapMs);
      XTestFakeKeyEvent(dpy, code, False, 0);
      if (shifted) XTestFakeKeyEvent(dpy, shift, False, 0);
    }
    XSync(dpy, False);
  }

  // Polls the window until its drawing area is width x height and shows
  // `want`. On a timeout both pictures go to the build tree as PPM files and
  // the differing pixels are counted.
  void ExpectWindowShows(const Picture& want, const char* after, int width = Width,
                         int height = Height) {
    Picture got;
    XWindowAttributes at{};
    auto deadline = DeadlineIn(PatienceMs);
    for (;;) {
      XErrors = 0;
      bool grabbed = XGetWindowAttributes(Server.Dpy, Win, &at) && at.width == width &&
                     at.height == height && GrabWindow(Server.Dpy, Win, got, width, height) &&
                     !XErrors;
      if (grabbed && got == want) return;
      if (Clock::now() >= deadline || Real.HasEnded()) break;
      Pause(PollMs);
    }
    if (got.size() != want.size()) got.assign(want.size(), 0);
    std::string stem = std::string(VURN_DIAGNOSIS_DIR) + "/" + CurrentTestName();
    WritePpm(stem + "-window.ppm", got, width, height);
    WritePpm(stem + "-twin.ppm", want, width, height);
    ADD_FAILURE() << "after " << after << " the " << at.width << " x " << at.height
                  << " window differs from the twin's picture placed in " << width << " x "
                  << height << " in " << DifferingPixels(got, want) << " of " << want.size()
                  << " pixels" << (Real.HasEnded() ? " (the program has ended)" : "")
                  << "; pictures in " << stem << "-{window,twin}.ppm";
  }
};

}  // namespace xwindow
