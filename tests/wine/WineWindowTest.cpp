// The real vurnmap.exe under Wine on a private X server: keys typed
// through XTest arrive as Windows delivers them, and the window's pixels,
// the files it writes and its exit codes are held to the headless twin's,
// as the Linux window's are.
#include "wine/WineRun.h"
#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

class WineWindowTest : public WindowTest {
 protected:
  void Start(bool withMap, std::vector<std::string> args = {}) {
    args.insert(args.begin(), wine::Exe("vurnmap.exe"));
    Real.Path = VURN_WINE;
    // Modifiers an earlier run left held would change every key.
    for (KeySym held : {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R}) {
      XTestFakeKeyEvent(Server.Dpy, XKeysymToKeycode(Server.Dpy, held), False, 0);
    }
    XSync(Server.Dpy, False);
    Real.StderrFile = RealDir.Path + "/.stderr";
    Launch(withMap, args);
  }
};

TEST_F(WineWindowTest, StartShowsTheMapLikeTheTwin) {
  Keys keys = Type("\r");
  TwinResult twin = RunTwin(keys, true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "Enter");
}

TEST_F(WineWindowTest, EditsShowLikeTheTwin) {
  Keys keys = Type("\r") + Keys{Right, Right, Down} + Type("5 z") + Keys{Left, Up, Up} + Type("7") +
              Keys{Down} + Type("x") + Keys{Right};
  TwinResult twin = RunTwin(keys, true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "the edits");
}

// The save writes the twin's bytes (CR LF kept: binary mode) under the
// name typed in its dialog.
struct SaveCase {
  const char* Name;
  const char* Typed;     // the save's keys after the edit
  const char* TwinFile;  // the file the twin writes: the typed bytes
  const char* File;      // the file Windows writes, its name in UTF-8
};
const SaveCase SaveCases[] = {
    {"TypedName", " s120\r30\rsaved.txt\r", "saved.txt", "saved.txt"},
    {"Renamed", " s120\r30\rother.map\r", "other.map", "other.map"},
};

void PrintTo(const SaveCase& c, std::ostream* out) {
  *out << c.Name;
}

class WineSaveTest : public WineWindowTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(WineSaveTest, WritesTheTwinsBytes) {
  const SaveCase& c = GetParam();
  Keys keys = Type("\r") + Keys{Left} + Type("2") + Type(c.Typed);
  TwinResult twin = RunTwin(keys, true, false, c.TwinFile);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_FALSE(twin.Saved.empty());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "the save");
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  std::string saved = ReadFileBytes(RealDir.Path + "/" + c.File);
  EXPECT_TRUE(saved == twin.Saved)
      << c.File << " has " << saved.size() << " bytes, the twin's " << twin.Saved.size();
  EXPECT_EQ(saved.find("\r\r"), std::string::npos) << "no CR CR LF: the file is written in binary";
}

INSTANTIATE_TEST_SUITE_P(Names, WineSaveTest, ::testing::ValuesIn(SaveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The ends as the twin has them: the quit key, a missing map's stop, the
// close button as a break.
TEST_F(WineWindowTest, EndsWithTheTwinsCodes) {
  struct EndCase {
    const char* Name;
    bool WithMap;
    const char* Typed;
    bool Close;
    int Code;
    const char* Stdout;
  };
  const EndCase cases[] = {
      {"QuitKey", true, "\rq", false, 0, ""},
      {"CloseButton", true, "\r", true, 255, "^C\r\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Real = Program{};
    ASSERT_NO_FATAL_FAILURE(Start(c.WithMap));
    ASSERT_NO_FATAL_FAILURE(Press(Type(c.Typed)));
    if (c.Close) PressCloseButton(Server.Dpy, Win);
    EXPECT_EQ(Real.WaitForExit(), c.Code);
    EXPECT_EQ(Real.Stdout, c.Stdout);
  }
}

}  // namespace
