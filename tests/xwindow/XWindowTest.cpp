// The real window program on a private X server: keys are typed through
// XTest, the window's pixels are read back and compared with the picture the
// headless twin draws for the same keys, and the files written, the standard
// output and the exit codes are checked against the twin as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "editor/Editor.h"
#include "platform/Backend.h"
#include "platform/Headless.h"
#include "support/TestSupport.h"

// Last: Xlib's macros (None, Bool, Status, True, False) would break the rest.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int PollMs = 50;         // between two looks at the window or the process
constexpr int PatienceMs = 10000;  // the longest any single wait may take
constexpr int KeyGapMs = 3;        // server-side gap before each key press
const char WindowTitle[] = "VURN map maker";

using Clock = std::chrono::steady_clock;
using Picture = std::vector<uint32_t>;  // Width x Height pixels 0xRRGGBB, row by row

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock::time_point DeadlineIn(int ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

std::string SampleMap() {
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
Keys Type(std::string_view text) {
  Keys keys;
  for (unsigned char c : text) keys.push_back(c == '\r' ? Enter : Key{static_cast<KeySym>(c), {c}});
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- The headless twin ----

struct TwinResult {
  int Code;
  Picture Screen;
  std::string Stdout;
  std::string Saved;  // the file named `savedName`, if asked for
};

TwinResult RunTwin(const Keys& keys, bool withMap, bool breakAtEnd = false,
                   const char* savedName = nullptr) {
  ScratchDir dir;
  if (withMap) WriteFileBytes("map.txt", SampleMap());
  HeadlessReset();
  for (const Key& key : keys)
    for (int code : key.Codes) HeadlessKeys({code});
  if (breakAtEnd) HeadlessKeys({ScriptBreak});
  TwinResult result;
  result.Code = HeadlessRun(+[] { ProgramMain(); });
  static uint8_t frame[Height][Width];
  ComposeFrame(frame);
  result.Screen.resize(Width * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) result.Screen[y * Width + x] = PaletteRgb[frame[y][x] & 0x0F];
  result.Stdout.assign(HeadlessStdout.begin(), HeadlessStdout.end());
  if (savedName) result.Saved = ReadFileBytes(savedName);
  return result;
}

// ---- Child processes ----

// Makes a child die with the test process, however that ends.
void DieWithParent(pid_t parent, int signal) {
  prctl(PR_SET_PDEATHSIG, signal);
  if (getppid() != parent) _exit(127);
}

void KillAndReap(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

std::string FindOnPath(const char* name) {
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

int XErrors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++XErrors;
  return 0;
}

struct XServer {
  pid_t Pid = -1;
  Display* Dpy = nullptr;
  std::string Name;  // ":93"

  ~XServer() { Stop(); }

  // Starts Xvfb on the first free display of :90..:140; returns why not.
  std::string Start() {
    std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return "Xvfb is not installed: the window tests need the Debian package xvfb";
    for (int n = 90; n <= 140; ++n) {
      std::string number = std::to_string(n);
      if (DisplayTaken(number)) continue;
      if (Launch(xvfb, number)) {
        Name = ":" + number;
        Dpy = XOpenDisplay(Name.c_str());
        if (!Dpy) return "Xvfb on " + Name + " accepts no connection";
        XSetErrorHandler(CountXError);
        int event, error, major, minor;
        if (!XTestQueryExtension(Dpy, &event, &error, &major, &minor))
          return "the X server on " + Name + " has no XTest extension";
        return "";
      }
    }
    return "no display among :90..:140 could be started (see xvfb-*.log in " VURN_DIAGNOSIS_DIR ")";
  }

  // A display is taken while its lock file names a live process or something
  // answers on its socket; leftovers of a killed server do not count.
  static bool DisplayTaken(const std::string& number) {
    std::ifstream lock("/tmp/.X" + number + "-lock");
    long pid = 0;
    if (lock >> pid && pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
      return true;
    std::string socketPath = "/tmp/.X11-unix/X" + number;
    if (access(socketPath.c_str(), F_OK) != 0) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
  }

  // True once Xvfb announces through -displayfd that it accepts connections
  // on display `number`; a display taken meanwhile makes it exit instead.
  bool Launch(const std::string& xvfb, const std::string& number) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    std::string log = VURN_DIAGNOSIS_DIR "/xvfb-" + number + ".log";
    pid_t parent = getpid();
    Pid = fork();
    if (Pid == 0) {
      DieWithParent(parent, SIGTERM);  // so that it removes its lock and socket
      int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int nullFd = open("/dev/null", O_RDONLY);
      if (nullFd >= 0) dup2(nullFd, 0);
      if (logFd >= 0) {
        dup2(logFd, 1);
        dup2(logFd, 2);
      }
      dup2(ready[1], 3);
      if (ready[1] == 3) fcntl(3, F_SETFD, 0);
      std::string display = ":" + number;
      execl(xvfb.c_str(), "Xvfb", display.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
            "1280x1024x24", "-displayfd", "3", static_cast<char*>(nullptr));
      _exit(127);
    }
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
    if (Pid > 0 && said == number + "\n" && waitpid(Pid, nullptr, WNOHANG) == 0) return true;
    KillAndReap(Pid);
    return false;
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

struct Program {
  pid_t Pid = -1;
  int OutFd = -1;
  std::string Stdout;
  int WaitStatus = -1;  // of waitpid, once it has ended
  bool Ended = false;

  ~Program() {
    KillAndReap(Pid);
    if (OutFd >= 0) close(OutFd);
  }

  bool Start(const std::string& dir, const std::string& display) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    pid_t parent = getpid();
    Pid = fork();
    if (Pid == 0) {
      DieWithParent(parent, SIGKILL);
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("DISPLAY", display.c_str(), 1);
      int nullFd = open("/dev/null", O_RDONLY);
      if (nullFd >= 0) dup2(nullFd, 0);
      dup2(out[1], 1);
      execl(VURN_PROGRAM, "vurnmap", static_cast<char*>(nullptr));
      _exit(127);
    }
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
    if (!Ended && Pid > 0 && waitpid(Pid, &WaitStatus, WNOHANG) == Pid) {
      Ended = true;
      Pid = -1;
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
    return WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
  }
};

// ---- The window ----

bool HasTitle(Display* dpy, Window w) {
  bool match = false;
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    match = std::strcmp(name, WindowTitle) == 0;
    XFree(name);
  }
  if (match) return true;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 256, False,
                         XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    match = format == 8 && std::string_view(reinterpret_cast<char*>(data), count) == WindowTitle;
    XFree(data);
  }
  return match;
}

Window FindTitled(Display* dpy, Window parent) {
  Window root, up, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i)
    found = HasTitle(dpy, children[i]) ? children[i] : FindTitled(dpy, children[i]);
  if (children) XFree(children);
  return found;
}

bool GrabWindow(Display* dpy, Window w, Picture& out) {
  XImage* image = XGetImage(dpy, w, 0, 0, Width, Height, AllPlanes, ZPixmap);
  if (!image) return false;
  auto shiftOf = [](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return shift;
  };
  int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask),
      bs = shiftOf(image->blue_mask);
  out.resize(Width * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint32_t r = ((p & image->red_mask) >> rs) & 0xFF;
      uint32_t g = ((p & image->green_mask) >> gs) & 0xFF;
      uint32_t b = ((p & image->blue_mask) >> bs) & 0xFF;
      out[y * Width + x] = r << 16 | g << 8 | b;
    }
  XDestroyImage(image);
  return true;
}

void WritePpm(const std::string& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P6\n" << Width << " " << Height << "\n255\n";
  for (uint32_t p : picture) {
    char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// ---- The fixture: one X server per test process, one program per test ----

class WindowTest : public ::testing::Test {
 protected:
  static XServer Server;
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
  void Launch(bool withMap) {
    if (withMap) WriteFileBytes(RealDir.Path + "/map.txt", SampleMap());
    Display* dpy = Server.Dpy;
    ASSERT_TRUE(Real.Start(RealDir.Path, Server.Name)) << "cannot start " VURN_PROGRAM;
    auto deadline = DeadlineIn(PatienceMs);
    XWindowAttributes at{};
    Picture seen;
    auto showsSomething = [&] {
      return std::any_of(seen.begin(), seen.end(), [](uint32_t p) { return p != 0; });
    };
    for (;;) {
      XErrors = 0;
      Win = FindTitled(dpy, DefaultRootWindow(dpy));
      if (Win && XGetWindowAttributes(dpy, Win, &at) && at.map_state == IsViewable && !XErrors) {
        ASSERT_EQ(at.width, Width) << "the window's drawing area should start 640 wide";
        ASSERT_EQ(at.height, Height) << "the window's drawing area should start 480 high";
        if (GrabWindow(dpy, Win, seen) && !XErrors && showsSomething()) break;
      }
      ASSERT_FALSE(Real.HasEnded())
          << "the program ended before showing its window; stdout: " << Real.Stdout;
      ASSERT_LT(Clock::now(), deadline)
          << "no viewable window titled \"" << WindowTitle << "\" that shows a picture";
      Pause(PollMs);
    }
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(dpy, Win, DefaultRootWindow(dpy), Width / 2, Height / 2, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
    XSetInputFocus(dpy, Win, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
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

  // Polls the window until it shows `want`. On a timeout both pictures go
  // to the build tree as PPM files and the differing pixels are counted.
  void ExpectWindowShows(const Picture& want, const char* after) {
    Picture got;
    auto deadline = DeadlineIn(PatienceMs);
    for (;;) {
      XErrors = 0;
      bool grabbed = GrabWindow(Server.Dpy, Win, got) && !XErrors;
      if (grabbed && got == want) return;
      if (Clock::now() >= deadline || Real.HasEnded()) break;
      Pause(PollMs);
    }
    long differing = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) differing += got[i] != want[i];
    if (got.size() != want.size()) differing = static_cast<long>(want.size());
    std::string stem = std::string(VURN_DIAGNOSIS_DIR) + "/" + CurrentTestName();
    WritePpm(stem + "-window.ppm", got.empty() ? Picture(Width * Height, 0) : got);
    WritePpm(stem + "-twin.ppm", want);
    ADD_FAILURE() << "after " << after << " the window differs from the twin in " << differing
                  << " of " << Width * Height << " pixels"
                  << (Real.HasEnded() ? " (the program has ended)" : "") << "; pictures in " << stem
                  << "-{window,twin}.ppm";
  }
};

XServer WindowTest::Server;

TEST_F(WindowTest, StartShowsTheMapLikeTheTwin) {
  Keys keys = Type("\r");
  TwinResult twin = RunTwin(keys, true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "Enter");
}

TEST_F(WindowTest, EditsShowLikeTheTwin) {
  // Moves, a brush, a paint, continuous painting along a few moves, then off.
  Keys keys = Type("\r") + Keys{Right, Right, Down} + Type("5 z") + Keys{Left, Up, Up} + Type("7") +
              Keys{Down} + Type("x") + Keys{Right};
  TwinResult twin = RunTwin(keys, true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "the edits");
}

TEST_F(WindowTest, SaveWritesTheTwinsFileAndReturnsToTheMap) {
  Keys keys = Type("\r") + Keys{Left} + Type("2 s120\r30\rsaved.txt\r");
  TwinResult twin = RunTwin(keys, true, false, "saved.txt");
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NE(twin.Saved, SampleMap()) << "the painted cell should make the saved file differ";
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  // The redrawn map (without the cursor box) only shows once the file is closed.
  ExpectWindowShows(twin.Screen, "the save");
  std::string saved = ReadFileBytes(RealDir.Path + "/saved.txt");
  size_t first =
      std::mismatch(saved.begin(), saved.end(), twin.Saved.begin(), twin.Saved.end()).first -
      saved.begin();
  EXPECT_TRUE(saved == twin.Saved) << "saved.txt has " << saved.size() << " bytes, the twin's "
                                   << twin.Saved.size() << "; they differ from byte " << first;
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_EQ(Real.Stdout, "");
}

// How a run ends: its exit code and its whole standard output.
enum class Ending { ByKeys, Interrupt, CloseButton };

struct EndCase {
  const char* Name;
  bool WithMap;
  const char* Typed;
  Ending How;
  int Code;
  const char* StdoutPattern;
};

const EndCase EndCases[] = {
    {"QuitKey", true, "\rq", Ending::ByKeys, 0, ""},
    {"MissingMap", false, "\r", Ending::ByKeys, 2,
     "Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
    {"Interrupt", true, "\r", Ending::Interrupt, 255, "\\^C\r\n"},
    {"CloseButton", true, "\r", Ending::CloseButton, 255, "\\^C\r\n"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.Name;
}

class WindowEndTest : public WindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEndTest, EndsWithTheCodeAndOutputOfTheTwin) {
  const EndCase& c = GetParam();
  Keys keys = Type(c.Typed);
  bool byBreak = c.How != Ending::ByKeys;
  TwinResult twin = RunTwin(keys, c.WithMap, byBreak);
  ASSERT_EQ(twin.Code, c.Code);
  ASSERT_TRUE(std::regex_match(twin.Stdout, std::regex(c.StdoutPattern))) << twin.Stdout;

  ASSERT_NO_FATAL_FAILURE(Launch(c.WithMap));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  if (byBreak) {
    // The break comes while the program waits for a key on the map screen.
    TwinResult waiting = RunTwin(keys, c.WithMap);
    ExpectWindowShows(waiting.Screen, "Enter");
    ASSERT_FALSE(Real.HasEnded()) << "the program ended before the break";
    if (c.How == Ending::Interrupt) {
      ASSERT_EQ(kill(Real.Pid, SIGINT), 0);
    } else {
      Display* dpy = Server.Dpy;
      XEvent close{};
      close.xclient.type = ClientMessage;
      close.xclient.window = Win;
      close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
      close.xclient.format = 32;
      close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
      close.xclient.data.l[1] = CurrentTime;
      XSendEvent(dpy, Win, False, NoEventMask, &close);
      XSync(dpy, False);
    }
  }
  EXPECT_EQ(Real.WaitForExit(), c.Code);
  EXPECT_EQ(Real.Stdout, twin.Stdout);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowEndTest, ::testing::ValuesIn(EndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.Name);
                         });

// Without any display the program says so in one line on standard error and
// ends with 1, before it types its banner or touches a file.
TEST(NoDisplay, OneLineOnStandardErrorAndExitCode1) {
  ScratchDir dir;
  int err[2], out[2];
  ASSERT_EQ(pipe(err), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    execl(VURN_PROGRAM, "vurnmap", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  auto drain = [](int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
  };
  std::string stdoutText = drain(out[0]);
  std::string stderrText = drain(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(stdoutText, "");
  EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
  EXPECT_NE(stderrText.find("window"), std::string::npos) << stderrText;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path));
}

}  // namespace
