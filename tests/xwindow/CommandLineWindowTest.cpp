// The real program started with a command line, in a real window: the map
// file given, the window's title, its size at start on screens of several
// sizes, and fullscreen by option and by the keys Alt+Enter and F11.
#include "map/MapModel.h"
#include "xwindow/XEnds.h"
#include "xwindow/XHarness.h"

using namespace xwindow;

namespace {

// The twin's picture after `typed` (CR for Enter) with `file` named on the
// command line and holding `map`.
Picture TwinPicture(const std::string& file, const std::string& map, const char* typed) {
  static std::string startFile;
  startFile = file;
  ScratchDir dir;
  WriteFileBytes(file, map);
  ResetProgram();
  HeadlessType(typed);
  int code = HeadlessRun(+[] { ProgramMain(startFile); });
  EXPECT_EQ(code, HeadlessKeysRanOut) << "the twin should wait for a key after " << typed;
  return TwinScreen();
}

// ---- The map file from the command line, on the shared server ----

class FileWindowTest : public WindowTest {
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

TEST_F(FileWindowTest, OpensTheFileGivenNamesItInTheTitleAndReloadsIt) {
  std::string level = MapFileText(7, 3, {"#### S", "#  . X"});
  std::string changed = MapFileText(8, 4, {"", "   $$$ %%%", "  1 2 3"}, '#');
  WriteFileBytes(RealDir.Path + "/level.txt", level);  // and no map.txt
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"level.txt"}));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ExpectWindowShows(TwinPicture("level.txt", level, "\r"), "Enter");
  ExpectTitle("VURN map maker - level.txt - 31,20");

  ASSERT_NO_FATAL_FAILURE(Press(Type("2 ")));
  ExpectTitle("VURN map maker - level.txt * - 31,20");
  // The reload reads the file given, as it stands now.
  WriteFileBytes(RealDir.Path + "/level.txt", changed);
  ASSERT_NO_FATAL_FAILURE(Press(Type("r")));
  ExpectWindowShows(TwinPicture("level.txt", changed, "\r"), "r");
  ExpectTitle("VURN map maker - level.txt - 31,20");

  // A save writes what the name prompt is given, and the title follows it.
  ASSERT_NO_FATAL_FAILURE(Press(Type("s1\r2\rcopy.txt\r")));
  ExpectTitle("VURN map maker - copy.txt - 31,20");
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/copy.txt"),
            MapFileText(1, 2, {"", "   $$$ %%%", "  1 2 3"}, '#'));
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_EQ(Real.Stdout, "");
}

TEST_F(FileWindowTest, AMissingFileEndsWithError2AfterTheWaitForEnter) {
  WriteFileBytes(RealDir.Path + "/map.txt", SampleMap());  // not read instead
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"gone.txt"}));
  ExpectTitle("VURN map maker - gone.txt");
  EXPECT_FALSE(Real.HasEnded()) << "the program should wait for Enter first";
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  EXPECT_EQ(Real.WaitForExit(), 2);
  EXPECT_TRUE(std::regex_match(Real.Stdout,
                               std::regex("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << Real.Stdout;
}

// ---- Screens of several sizes, each on an X server of its own ----

// Acts for the absent window manager in one respect: a request for
// fullscreen (_NET_WM_STATE) makes the window cover the screen, and taking
// it back restores the size it had.
struct FullscreenServant {
  Display* Dpy = nullptr;
  Atom State = 0, Fullscreen = 0;
  int Requests = 0;  // fullscreen requests seen: adds, removes and toggles
  bool On = false;   // whether the last request asked for fullscreen
  int SavedWidth = Width, SavedHeight = Height;

  void Attach(Display* dpy) {
    Dpy = dpy;
    State = XInternAtom(dpy, "_NET_WM_STATE", False);
    Fullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
  }

  void Set(Window w, bool on) {
    if (on == On) return;
    XWindowAttributes at{};
    XGetWindowAttributes(Dpy, w, &at);
    if (on) {
      SavedWidth = at.width;
      SavedHeight = at.height;
      XMoveResizeWindow(Dpy, w, 0, 0, DisplayWidth(Dpy, DefaultScreen(Dpy)),
                        DisplayHeight(Dpy, DefaultScreen(Dpy)));
    } else {
      XResizeWindow(Dpy, w, SavedWidth, SavedHeight);
    }
    On = on;
    XSync(Dpy, False);
  }

  // A window mapped with the state already asked for.
  bool AskedAtMap(Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool asked = false;
    if (XGetWindowProperty(Dpy, w, State, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) asked = asked || atoms[i] == Fullscreen;
      XFree(data);
    }
    return asked;
  }

  void Serve() {
    while (XPending(Dpy)) {
      XEvent e;
      XNextEvent(Dpy, &e);
      if (e.type == MapNotify && AskedAtMap(e.xmap.window)) {
        ++Requests;
        Set(e.xmap.window, true);
      }
      if (e.type != ClientMessage || e.xclient.message_type != State) continue;
      const long* l = e.xclient.data.l;
      if (static_cast<Atom>(l[1]) != Fullscreen && static_cast<Atom>(l[2]) != Fullscreen) continue;
      ++Requests;
      Set(e.xclient.window, l[0] == 1 || (l[0] == 2 && !On));
    }
  }
};

class ScreenTest : public ::testing::Test {
 protected:
  XServer Server;
  FullscreenServant Servant;
  ScratchDir Dir;
  Program Real;
  Window Win = 0;

  void Start(const std::string& screen, const std::vector<std::string>& args) {
    std::string why = Server.Start(screen);
    ASSERT_EQ(why, "");
    Servant.Attach(Server.Dpy);
    WriteFileBytes(Dir.Path + "/map.txt", SampleMap());
    ASSERT_TRUE(Real.Start(Dir.Path, Server.Name, args)) << "cannot start " VURN_PROGRAM;
    ASSERT_NO_FATAL_FAILURE(AwaitShownWindow(Server.Dpy, Real, Win, [&] { Servant.Serve(); }));
    FocusWindow(Server.Dpy, Win, 10, 10);
  }

  void PressKey(KeySym sym, KeySym held = 0) { PressKeySym(Server.Dpy, sym, held); }

  void ExpectShows(const Picture& frame, int width, int height, const char* after) {
    ExpectPlacedFrame(Server.Dpy, Real, Win, frame, width, height, after, [&] { Servant.Serve(); });
  }
};

struct StartCase {
  const char* Name;
  const char* Screen;
  std::vector<std::string> Args;
  int Width, Height;      // the drawing area at start
  const char* Said = "";  // on standard error
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.Name;
}

const StartCase StartCases[] = {
    {"1024x768 opens at scale 1", "1024x768", {}, 640, 480},
    {"1920x1080 opens at scale 2", "1920x1080", {}, 1280, 960},
    {"2560x1440 opens at scale 2", "2560x1440", {}, 1280, 960},
    {"scale 1 asked on 1920x1080", "1920x1080", {"--scale", "1"}, 640, 480},
    {"scale 3 asked on 1024x768 is lowered",
     "1024x768",
     {"-s3"},
     640,
     480,
     "vurnmap: scale 3 does not fit the screen's work area of 1024 x 768; scale 1 instead\n"},
    {"scale 3 asked on 1920x1080 is lowered",
     "1920x1080",
     {"--scale=3"},
     1280,
     960,
     "vurnmap: scale 3 does not fit the screen's work area of 1920 x 1080; scale 2 instead\n"},
    {"scale 2 asked on 1290x970 fits", "1290x970", {"-s", "2"}, 1280, 960},
    {"scale 3 asked on 2048x1536 fits", "2048x1536", {"-s3"}, 1920, 1440},
    {"fullscreen on 1024x768", "1024x768", {"--fullscreen"}, 1024, 768},
    {"fullscreen on 1920x1080", "1920x1080", {"-f"}, 1920, 1080},
};

class StartSize : public ScreenTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSize, WindowAndFrameScale) {
  const StartCase& c = GetParam();
  ErrorCapture errors;
  Real.StderrFd = errors.Fd;
  ASSERT_NO_FATAL_FAILURE(Start(c.Screen, c.Args));
  PressKey(XK_Return);
  ExpectShows(TwinPicture("map.txt", SampleMap(), "\r"), c.Width, c.Height, "Enter");
  bool fullscreen = c.Width == DisplayWidth(Server.Dpy, 0);
  EXPECT_EQ(Servant.On, fullscreen) << "whether the window asks to be fullscreen";
  if (!fullscreen) {
    EXPECT_EQ(Servant.Requests, 0);
  }
  PressKey(XK_q);
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_EQ(errors.Text(), c.Said);
}

INSTANTIATE_TEST_SUITE_P(Screens, StartSize, ::testing::ValuesIn(StartCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST_F(ScreenTest, AltEnterAndF11SwitchFullscreenAndReachNoCommand) {
  ASSERT_NO_FATAL_FAILURE(Start("1280x1024", {}));
  PressKey(XK_Return);
  Picture map = TwinPicture("map.txt", SampleMap(), "\r");
  ExpectShows(map, 640, 480, "Enter");
  PressKey(XK_F11);
  ExpectShows(map, 1280, 1024, "F11");
  PressKey(XK_F11);
  ExpectShows(map, 640, 480, "F11 again");
  PressKey(XK_Return, XK_Alt_L);
  ExpectShows(map, 1280, 1024, "Alt+Enter");
  // The edits after them show as the twin's without those keys.
  PressKey(XK_2);
  PressKey(XK_space);
  PressKey(XK_F11, XK_Shift_L);
  ExpectShows(TwinPicture("map.txt", SampleMap(), "\r2 "), 640, 480, "a paint and Shift+F11");
  EXPECT_EQ(Servant.Requests, 4);
  PressKey(XK_q);
  EXPECT_EQ(Real.WaitForExit(), 0);
}

}  // namespace
