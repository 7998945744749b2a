// The real window program on a private X server: keys are typed through
// XTest, the window's pixels are read back and compared with the picture the
// headless twin draws for the same keys, and the files written, the standard
// output and the exit codes are checked against the twin as well.
#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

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

// Whether the X server's Num Lock is on.
bool NumLockOn(Display* dpy) {
  unsigned state = 0;
  XkbGetIndicatorState(dpy, XkbUseCoreKbd, &state);
  Atom name = XInternAtom(dpy, "Num Lock", False);
  int index = -1;
  XkbGetNamedIndicator(dpy, name, &index, nullptr, nullptr, nullptr);
  return index >= 0 && (state & (1u << index)) != 0;
}

// The keypad as the system types it, Num Lock seen through the text that the
// key types: without Num Lock the 8 and 2 move the cursor as the arrows do;
// with it they type their digits, here into the save dialog's prompts.
TEST_F(WindowTest, TheKeypadMovesWithoutNumLockAndTypesDigitsWithIt) {
  const Key NumLock{XK_Num_Lock, {}};
  const Key KeypadUp{XK_KP_Up, {0, 72}}, KeypadDown{XK_KP_Down, {0, 80}};
  const Key Keypad8{XK_KP_Up, {'8'}}, Keypad2{XK_KP_Down, {'2'}};
  Keys moves = Type("\r") + Keys{KeypadUp, KeypadUp, KeypadDown};
  Keys digits = Keys{NumLock} + Type("s") + Keys{Keypad8, Keypad2} + Type("\r");
  TwinResult moved = RunTwin(moves, true);
  TwinResult typed = RunTwin(moves + digits, true);
  ASSERT_EQ(typed.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_FALSE(NumLockOn(Server.Dpy)) << "the X server should start with Num Lock off";
  ASSERT_NO_FATAL_FAILURE(Press(moves));
  ExpectWindowShows(moved.Screen, "the keypad's arrows");
  // The server is shared by the tests that follow: Num Lock goes off again
  // however this one ends.
  struct NumLockBackOff {
    Display* Dpy;
    ~NumLockBackOff() {
      if (!NumLockOn(Dpy)) return;
      KeyCode code = XKeysymToKeycode(Dpy, XK_Num_Lock);
      XTestFakeKeyEvent(Dpy, code, True, KeyGapMs);
      XTestFakeKeyEvent(Dpy, code, False, 0);
      XSync(Dpy, False);
    }
  } backOff{Server.Dpy};
  ASSERT_NO_FATAL_FAILURE(Press(digits));
  EXPECT_TRUE(NumLockOn(Server.Dpy)) << "Num Lock should be on";
  ExpectWindowShows(typed.Screen, "Num Lock and the keypad's digits");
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
    ASSERT_NO_FATAL_FAILURE(EndFromOutside(c.How, Server.Dpy, Win, Real.Pid));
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
  ChildEnd run = RunChild([] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    ExecProgram(VURN_PROGRAM, {});
  });
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Stdout, "");
  const std::string& stderrText = run.Stderr;
  EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
  EXPECT_NE(stderrText.find("window"), std::string::npos) << stderrText;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path));
}

}  // namespace
