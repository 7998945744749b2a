// The real program as a designer meets it on a desktop: fullscreen with and
// without a window manager, a stop shown in the window until a key, a new
// level, a long path from a file manager, a file worked on in its own
// folder, another user's level folder refused, the title from the first
// frame, and the window's icon and class.
#include <sys/stat.h>

#include "map/MapModel.h"
#include "pc/Icon.h"
#include "pc/System.h"
#include "pc/TextScreen.h"
#include "support/ChildEnd.h"
#include "xwindow/XEnds.h"
#include "xwindow/XHarness.h"

using namespace xwindow;

namespace {

// The twin's picture after `typed` (CR for Enter), started on `file` as
// the command line would, in the mode for the desktop when `showStops`.
struct TwinRun {
  int Code;
  Picture Screen;
};
TwinRun Twin(const std::string& file, const std::string& typed, bool showStops = false,
             MapStart start = MapStart::LoadFile) {
  static std::string startFile;
  static MapStart startKind;
  startFile = file;
  startKind = start;
  ResetProgram();
  HeadlessWindow.ShowStops = DesktopMode = showStops;
  HeadlessType(typed);
  int code = HeadlessRun(+[] { ProgramMain(startFile, startKind); });
  return {code, TwinScreen()};
}

// ---- Fullscreen on a bare X server and under a window manager ----

// A window manager on the test's X server, until the test ends.
struct WindowManager {
  pid_t Pid = -1;
  ~WindowManager() { KillAndReap(Pid); }

  // Whether the manager, once it has named itself, maps a window of ours:
  // it may still be reading its set-up, and the program's window would
  // wait for it.
  std::string ManagesAWindow(XServer& server) {
    Display* dpy = server.Dpy;
    Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    auto deadline = DeadlineIn(PatienceMs);
    XWindowAttributes at{};
    // Asked again while it is not shown: a request that came while the
    // manager took the screen over may have been lost.
    while (XGetWindowAttributes(dpy, probe, &at) && at.map_state != IsViewable &&
           Clock::now() < deadline) {
      XMapWindow(dpy, probe);
      XSync(dpy, False);
      Pause(PollMs);
    }
    bool mapped = at.map_state == IsViewable;
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    return mapped ? "" : "openbox maps no window";
  }

  // Starts openbox and waits until it has taken the screen; returns why not.
  std::string Start(XServer& server) {
    std::string openbox = FindOnPath("openbox");
    if (openbox.empty()) return "openbox is not installed: scripts/install-deps installs it";
    std::string display = server.Name;
    Pid = StartChild([&] {
      setenv("DISPLAY", display.c_str(), 1);
      int nullFd = open("/dev/null", O_RDWR);
      dup2(nullFd, 0);
      dup2(nullFd, 1);
      dup2(nullFd, 2);
      ExecProgram(openbox, {"--sm-disable"});
    });
    Atom check = XInternAtom(server.Dpy, "_NET_SUPPORTING_WM_CHECK", False);
    auto deadline = DeadlineIn(PatienceMs);
    while (Clock::now() < deadline) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      bool running =
          XGetWindowProperty(server.Dpy, DefaultRootWindow(server.Dpy), check, 0, 1, False,
                             XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
          data && count == 1;
      if (data) XFree(data);
      if (running) return ManagesAWindow(server);
      if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
        Pid = -1;
        return "openbox ended at once";
      }
      Pause(PollMs);
    }
    return "openbox did not take the screen";
  }
};

struct ManagerCase {
  const char* Name;
  bool WithManager;
  int FullW, FullH;  // the window's size in fullscreen
};

void PrintTo(const ManagerCase& c, std::ostream* out) {
  *out << c.Name;
}

const ManagerCase ManagerCases[] = {
    {"NoWindowManager", false, 640, 480},  // nothing carries the request out
    {"Openbox", true, 1024, 768},
};

class FullscreenWindowSizeTest : public ::testing::TestWithParam<ManagerCase> {
 protected:
  XServer Server;
  WindowManager Manager;
  ScratchDir Dir;
  Program Real;
  Window Win = 0;

  void Start(bool withManager) {
    ASSERT_EQ(Server.Start("1024x768"), "");
    if (withManager) {
      ASSERT_EQ(Manager.Start(Server), "");
    }
    WriteFileBytes(Dir.Path + "/map.txt", SampleMap());
    ASSERT_TRUE(Real.Start(Dir.Path, Server.Name)) << "cannot start " VURN_PROGRAM;
    ASSERT_NO_FATAL_FAILURE(AwaitShownWindow(Server.Dpy, Real, Win));
    FocusWindow(Server.Dpy, Win, 10, 10);
  }

  void PressKey(KeySym sym, KeySym held = 0) { PressKeySym(Server.Dpy, sym, held); }

  void ExpectShows(const Picture& frame, int width, int height, const char* after) {
    ExpectPlacedFrame(Server.Dpy, Real, Win, frame, width, height, after);
  }
};

TEST_P(FullscreenWindowSizeTest, TheToggleShowsTheWholeMapCentredInTheRealWindow) {
  const ManagerCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.WithManager));
  PressKey(XK_Return);
  ExpectShows(Twin("map.txt", "\r").Screen, Width, Height, "Enter");
  // Each toggle is followed by a move, so that the picture shows it was taken.
  using namespace std::string_literals;
  PressKey(XK_F11);
  PressKey(XK_Right);
  ExpectShows(Twin("map.txt", "\r\0M"s).Screen, c.FullW, c.FullH, "F11");
  PressKey(XK_F11);
  PressKey(XK_Left);
  ExpectShows(Twin("map.txt", "\r\0M\0K"s).Screen, Width, Height, "F11 again");
  PressKey(XK_Return, XK_Alt_L);
  PressKey(XK_Down);
  ExpectShows(Twin("map.txt", "\r\0M\0K\0P"s).Screen, c.FullW, c.FullH, "Alt+Enter");
  PressKey(XK_q);
  EXPECT_EQ(Real.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Managers, FullscreenWindowSizeTest, ::testing::ValuesIn(ManagerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- On the shared server ----

class DesktopWindowEndTest : public WindowTest {
 protected:
  void ExpectTitle(const std::string& want) {
    auto deadline = DeadlineIn(PatienceMs);
    std::string got;
    while ((got = NetWmName(Server.Dpy, Win)) != want && Clock::now() < deadline &&
           !Real.HasEnded())
      Pause(PollMs);
    EXPECT_EQ(got, want);
  }
};

// As the menu starts it for a user who never ran it: an installed copy of
// the program, a home with nothing in it.
TEST_F(DesktopWindowEndTest, TheFirstStartFromTheMenuShowsTheSampleInTheLevelFolder) {
  std::filesystem::create_directories(RealDir.Path + "/usr/bin");
  std::filesystem::create_directories(RealDir.Path + "/usr/share/vurnmap");
  std::filesystem::create_directories(RealDir.Path + "/home");
  Real.Path = RealDir.Path + "/usr/bin/vurnmap";
  std::filesystem::copy_file(VURN_PROGRAM, Real.Path);
  std::filesystem::permissions(Real.Path, std::filesystem::perms::owner_all);
  WriteFileBytes(RealDir.Path + "/usr/share/vurnmap/map.txt", SampleMap());
  std::string home = RealDir.Path + "/home", folder = home + "/.local/share/vurnmap";
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"--desktop"}, {"HOME=" + home, "XDG_DATA_HOME="}));
  // The title says what the banner waits for, and names the file after it.
  ExpectTitle("VURN map maker - press Enter");
  EXPECT_EQ(ReadFileBytes(folder + "/map.txt"), SampleMap());
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ExpectWindowShows(RunTwin(Type("\r"), true).Screen, "Enter");
  ExpectTitle("VURN map maker - map.txt - 31,20");
  // Its edits are kept in the level folder too.
  ASSERT_NO_FATAL_FAILURE(Press(Type("2 q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_TRUE(std::filesystem::exists(folder + "/map.txt.rescue"));
  EXPECT_EQ(ReadFileBytes(folder + "/map.txt"), SampleMap());
}

TEST_F(DesktopWindowEndTest, AStopShowsInTheWindowUntilAKey) {
  ErrorCapture errors;
  Real.StderrFd = errors.Fd;
  // A stop in graphics mode: the text screen comes back with the message
  // (the banner's random colour is not on it to differ from the twin's).
  ASSERT_NO_FATAL_FAILURE(Launch(true, {"--desktop", "map.txt"}));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\romissing.txt\r")));
  ScratchDir twinDir;
  WriteFileBytes("map.txt", SampleMap());
  TwinRun twin = Twin("map.txt", "\romissing.txt\r", true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut) << "the twin should wait for a key";
  ExpectWindowShows(twin.Screen, "a missing file at the open prompt");
  EXPECT_FALSE(Real.HasEnded()) << "the program should wait for a key";
  ASSERT_NO_FATAL_FAILURE(Press(Type("x")));
  EXPECT_EQ(Real.WaitForExit(), 2);
  EXPECT_EQ(Real.Stdout, "Runtime error 002 at 1A2C:0046.\r\n");
  EXPECT_EQ(errors.Text(), "vurnmap: missing.txt: No such file or directory\n");
}

TEST_F(DesktopWindowEndTest, TheCloseButtonEndsAShownStopWithItsNumber) {
  WriteFileBytes(RealDir.Path + "/map.txt", SampleMap());
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"--desktop", "map.txt"}));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\rs12o\r")));
  {
    ScratchDir twinDir;
    WriteFileBytes("map.txt", SampleMap());
    ExpectWindowShows(Twin("map.txt", "\rs12o\r", true).Screen, "a bad number");
  }
  PressCloseButton(Server.Dpy, Win);
  EXPECT_EQ(Real.WaitForExit(), 106);
  EXPECT_EQ(Real.Stdout, "Runtime error 106 at 1E82:00D9.\r\n");
}

TEST_F(DesktopWindowEndTest, ANewLevelIsClearMarkedUnsavedAndSaves) {
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"--new", "level.txt"}));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ExpectWindowShows(Twin("level.txt", "\r", false, MapStart::NewMap).Screen, "Enter");
  ExpectTitle("VURN map maker - level.txt * - 31,20");
  ASSERT_NO_FATAL_FAILURE(Press(Type("2 s5\r3\rlevel.txt\r")));
  ExpectTitle("VURN map maker - level.txt - 31,20");
  std::vector<std::string> rows(21);
  rows[20] = std::string(31, ' ') + '#';
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/level.txt"), MapFileText(5, 3, rows));
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
}

TEST_F(DesktopWindowEndTest, ALongPathOpensAndIsTheTitleFromTheFirstFrame) {
  std::string folder = std::string(90, 'a') + "/" + std::string(90, 'b');
  std::filesystem::create_directories(RealDir.Path + "/" + folder);
  std::string path = folder + "/level-from-a-file-manager.txt";
  ASSERT_GE(path.size(), 200u);
  std::string level = MapFileText(7, 3, {"#### S", "#  . X"});
  WriteFileBytes(RealDir.Path + "/" + path, level);
  ASSERT_NO_FATAL_FAILURE(Launch(false, {path}));
  // The banner is still being typed: the title already names the file.
  EXPECT_EQ(NetWmName(Server.Dpy, Win), "VURN map maker - " + path);
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  {
    ScratchDir twinDir;
    std::filesystem::create_directories(folder);
    WriteFileBytes(path, level);
    ExpectWindowShows(Twin(path, "\r").Screen, "Enter");
  }
  ASSERT_NO_FATAL_FAILURE(Press(Type("2 q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_TRUE(std::filesystem::exists(RealDir.Path + "/" + path + ".rescue"));
}

// A level opened from a file manager: the names typed in the dialogs go to
// its own folder, and an empty name at the save prompt keeps the file's.
TEST_F(DesktopWindowEndTest, AFileFromTheDesktopIsWorkedOnInItsOwnFolder) {
  std::string level = MapFileText(7, 3, {"#### S", "#  . X"});
  std::filesystem::create_directories(RealDir.Path + "/levels");
  WriteFileBytes(RealDir.Path + "/levels/level.txt", level);
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"--desktop", "levels/level.txt"}));
  ExpectTitle("VURN map maker - press Enter");
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  {
    ScratchDir twinDir;
    WriteFileBytes("level.txt", level);
    ExpectWindowShows(Twin("level.txt", "\r", true).Screen, "Enter");
  }
  ExpectTitle("VURN map maker - level.txt - 31,20");
  ASSERT_NO_FATAL_FAILURE(Press(Type("2 s1\r2\rother.txt\r")));
  ExpectTitle("VURN map maker - other.txt - 31,20");
  std::vector<std::string> rows(21);
  rows[0] = "#### S";
  rows[1] = "#  . X";
  rows[20] = std::string(31, ' ') + '#';
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/levels/other.txt"), MapFileText(1, 2, rows));
  EXPECT_FALSE(std::filesystem::exists(RealDir.Path + "/other.txt"));
  ASSERT_NO_FATAL_FAILURE(Press(Type("3 s4\r5\r\r")));
  ExpectTitle("VURN map maker - other.txt - 31,20");
  rows[20] = std::string(31, ' ') + 'X';
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/levels/other.txt"), MapFileText(4, 5, rows));
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_EQ(Real.Stdout, "") << "nothing went to standard output";
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/levels/level.txt"), level);
}

// In a shared data folder another user has made vurnmap/ open to all, with
// a link map.txt to a private file of root's: the start stops, and nothing
// is written through the link.
TEST_F(DesktopWindowEndTest, AnotherUsersLevelFolderStopsTheStartWithError5) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
  std::string shared = RealDir.Path + "/shared", folder = shared + "/vurnmap";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteFileBytes(RealDir.Path + "/private.txt", "root's own");
  ASSERT_EQ(chmod((RealDir.Path + "/private.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink((RealDir.Path + "/private.txt").c_str(), (folder + "/map.txt").c_str()), 0);
  ASSERT_EQ(lchown((folder + "/map.txt").c_str(), NobodyId, NobodyId), 0);
  ASSERT_EQ(chown(folder.c_str(), NobodyId, NobodyId), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  ErrorCapture errors;
  Real.StderrFd = errors.Fd;
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"--desktop"}, {"XDG_DATA_HOME=" + shared}));
  EXPECT_FALSE(Real.HasEnded()) << "the stop should wait for a key";
  ASSERT_NO_FATAL_FAILURE(Press(Type("2 s1\r2\r\r")));
  EXPECT_EQ(Real.WaitForExit(), 5);
  EXPECT_EQ(Real.Stdout, "Runtime error 005 at 1000:00B2.\r\n");
  EXPECT_EQ(errors.Text(), "vurnmap: " + folder + ": not a folder of this user\n");
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/private.txt"), "root's own");
}

TEST_F(DesktopWindowEndTest, TheWindowCarriesTheIconAndTheClassOfTheDesktopEntry) {
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(Server.Dpy, Win, &hint));
  std::string name = hint.res_name ? hint.res_name : "",
              type = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  EXPECT_EQ(type, "vurnmap") << "the desktop entry's StartupWMClass";
  EXPECT_EQ(name, "vurnmap");

  Atom type32;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(
      XGetWindowProperty(Server.Dpy, Win, XInternAtom(Server.Dpy, "_NET_WM_ICON", False), 0,
                         1 << 16, False, XA_CARDINAL, &type32, &format, &count, &after, &data),
      Success);
  ASSERT_NE(data, nullptr) << "the window has no icon";
  std::vector<unsigned long> icon(reinterpret_cast<unsigned long*>(data),
                                  reinterpret_cast<unsigned long*>(data) + count);
  XFree(data);
  ASSERT_GE(icon.size(), 2u);
  unsigned long side = icon[0];
  ASSERT_EQ(icon[1], side);
  ASSERT_EQ(side % IconSide, 0u);
  ASSERT_EQ(icon.size(), 2 + side * side);
  uint32_t drawing[IconSide * IconSide];
  DrawIcon(drawing);
  long differing = 0;
  unsigned long factor = side / IconSide;
  for (unsigned long y = 0; y < side; ++y)
    for (unsigned long x = 0; x < side; ++x)
      differing +=
          (icon[2 + y * side + x] & 0xFFFFFFFFu) != drawing[(y / factor) * IconSide + x / factor];
  EXPECT_EQ(differing, 0) << "pixels of the window's icon that differ from the drawing";
}

}  // namespace
