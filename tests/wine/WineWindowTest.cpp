// The real vurnmap.exe under Wine on a private X server: keys typed
// through XTest arrive as Windows delivers them, and the window's pixels,
// the files it writes and its exit codes are held to the headless twin's,
// as the Linux window's are.
#include "wine/WineRun.h"
#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

// What the folder holds and what the program said, for a failure's message.
std::string FolderAndErrors(const std::string& dir) {
  std::string text = "; the folder holds:";
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    text += " \"" + entry.path().filename().string() + "\"";
  return text + "; standard error: " + ReadFileBytes(dir + "/.stderr");
}

class WineWindowTest : public WindowTest {
 protected:
  // Types keys as Press does; a character the X keyboard has no key for
  // first gets a key of its own that gives nothing yet, kept for the rest
  // of the run: the program translates a key into its character after the
  // press, so a key lent only for the press would type nothing.
  void Typing(const Keys& keys) {
    for (const Key& key : keys) {
      if (XKeysymToKeycode(Server.Dpy, key.Sym) == 0) {
        ASSERT_NO_FATAL_FAILURE(GiveKey(key.Sym));
      }
      ASSERT_NO_FATAL_FAILURE(Press({key}));
    }
  }

  void GiveKey(KeySym sym) {
    int low, high, per;
    XDisplayKeycodes(Server.Dpy, &low, &high);
    for (int code = low; code < high; ++code) {
      KeySym* has = XGetKeyboardMapping(Server.Dpy, static_cast<KeyCode>(code), 1, &per);
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && has[i] == NoSymbol;
      XFree(has);
      if (!empty) continue;
      KeySym both[2] = {sym, sym};
      XChangeKeyboardMapping(Server.Dpy, code, 2, both, 1);
      XSync(Server.Dpy, False);
      return;
    }
    FAIL() << "no free key for keysym " << sym;
  }

  void Start(bool withMap, std::vector<std::string> args = {}) {
    args.insert(args.begin(), wine::Exe("vurnmap.exe"));
    Real.Path = VURN_WINE;
    ReleaseModifiers();
    Real.StderrFile = RealDir.Path + "/.stderr";
    Launch(withMap, args);
  }

  // Modifiers an earlier run left held would change every key, and a Num
  // Lock left on every keypad key.
  void ReleaseModifiers() {
    for (KeySym held : {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R}) {
      XTestFakeKeyEvent(Server.Dpy, XKeysymToKeycode(Server.Dpy, held), False, 0);
    }
    if (NumLockOn()) PressKeycodeOf(XK_Num_Lock);
    XSync(Server.Dpy, False);
  }

  bool NumLockOn() {
    unsigned state = 0;
    XkbGetIndicatorState(Server.Dpy, XkbUseCoreKbd, &state);
    return (state & 2) != 0;  // the second indicator: Num Lock
  }

  // The key that gives `sym` on its first level, pressed as it is: no
  // Shift, whatever the lock states make of it.
  void PressKeycodeOf(KeySym sym) {
    KeyCode code = XKeysymToKeycode(Server.Dpy, sym);
    ASSERT_NE(code, 0) << "no key gives keysym " << sym;
    XTestFakeKeyEvent(Server.Dpy, code, True, KeyGapMs);
    XTestFakeKeyEvent(Server.Dpy, code, False, 0);
    XSync(Server.Dpy, False);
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
    // Typed as a character of its own (WM_CHAR), the screen's byte 0xE9 in
    // the name, the file's name on the disk in UTF-16.
    {"AccentTyped", " s120\r30\rniveau-\xe9t\xe9.txt\r", "niveau-\xe9t\xe9.txt",
     "niveau-\xc3\xa9t\xc3\xa9.txt"},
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
  ASSERT_NO_FATAL_FAILURE(Typing(keys));
  ExpectWindowShows(twin.Screen, "the save");
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  std::string saved = ReadFileBytes(RealDir.Path + "/" + c.File);
  EXPECT_TRUE(saved == twin.Saved) << c.File << " has " << saved.size() << " bytes, the twin's "
                                   << twin.Saved.size() << FolderAndErrors(RealDir.Path);
  EXPECT_EQ(saved.find("\r\r"), std::string::npos) << "no CR CR LF: the file is written in binary";
}

INSTANTIATE_TEST_SUITE_P(Names, WineSaveTest, ::testing::ValuesIn(SaveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The ends as the twin has them: the quit key, Ctrl+Break and the close
// button as a break.
TEST_F(WineWindowTest, EndsWithTheTwinsCodes) {
  struct EndCase {
    const char* Name;
    const char* Typed;
    Ending How;
  };
  const EndCase cases[] = {
      {"QuitKey", "\rq", Ending::ByKeys},
      {"CtrlBreak", "\r", Ending::CtrlBreak},
      {"CloseButton", "\r", Ending::CloseButton},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Keys keys = Type(c.Typed);
    bool byBreak = c.How != Ending::ByKeys;
    TwinResult twin = RunTwin(keys, true, byBreak);
    Real = Program{};
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_NO_FATAL_FAILURE(Press(keys));
    if (byBreak) {
      ExpectWindowShows(RunTwin(keys, true).Screen, "the keys");
      ASSERT_NO_FATAL_FAILURE(EndFromOutside(c.How, Server.Dpy, Win, Real.Pid));
    }
    EXPECT_EQ(Real.WaitForExit(), twin.Code);
    EXPECT_EQ(Real.Stdout, twin.Stdout);
  }
}

// The keypad as Windows gives it: with Num Lock its digits are typed (a
// brush chosen), without it the same keys move the cursor.
TEST_F(WineWindowTest, TheKeypadFollowsNumLock) {
  Keys keys = Type("\r") + Keys{Key{0, {'8'}}, Key{0, {0, 72}}, Key{0, {0, 77}}, Key{0, {0, 77}}} +
              Type(" ") + Keys{Key{0, {'3'}}, Key{0, {0, 80}}} + Type(" ");
  TwinResult twin = RunTwin(keys, true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_Num_Lock));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_KP_Up));  // 8 with Num Lock
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_Num_Lock));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_KP_Up));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_KP_Right));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_KP_Right));
  ASSERT_NO_FATAL_FAILURE(Press(Type(" ")));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_Num_Lock));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_KP_Next));  // 3 with Num Lock
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_Num_Lock));
  ASSERT_NO_FATAL_FAILURE(PressKeycodeOf(XK_KP_Down));
  ASSERT_NO_FATAL_FAILURE(Press(Type(" ")));
  ExpectWindowShows(twin.Screen, "the keypad's keys");
  ReleaseModifiers();
}

// A map whose name has characters of no code page: given on the command
// line it opens, and saved under the name it has, it gets the twin's bytes.
TEST_F(WineWindowTest, AMapNamedInAnyScriptOpensAndSaves) {
  const std::string name = "\xe5\x85\xb3\xe5\x8d\xa1.txt";  // 关卡.txt
  Keys keys = Type("\r") + Keys{Left} + Type("2 ");
  TwinResult twin = RunTwin(keys + Type("s120\r30\rsaved.txt\r"), true, false, "saved.txt");
  ASSERT_FALSE(twin.Saved.empty());
  WriteFileBytes(RealDir.Path + "/" + name, SampleMap());
  ASSERT_NO_FATAL_FAILURE(Start(false, {"--desktop", name}));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(RunTwin(keys, true).Screen, "the edit of the opened map");
  // An empty name at the save's last question keeps the file's own.
  ASSERT_NO_FATAL_FAILURE(Press(Type("s120\r30\r\rq")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  std::string saved = ReadFileBytes(RealDir.Path + "/" + name);
  EXPECT_TRUE(saved == twin.Saved) << name << " has " << saved.size() << " bytes, the twin's "
                                   << twin.Saved.size() << FolderAndErrors(RealDir.Path);
}

// Unsaved edits are kept in map.txt.rescue as the twin keeps them, however
// the program ends: a break, the close button, or a crash (a fault the
// unhandled-exception filter sees); the map file is left as it was.
TEST_F(WineWindowTest, EveryEndKeepsTheUnsavedEdits) {
  struct RescueCase {
    const char* Name;
    Ending How;
    bool Crash;
  };
  const RescueCase cases[] = {
      {"CtrlBreak", Ending::CtrlBreak, false},
      {"CloseButton", Ending::CloseButton, false},
      {"Crash", Ending::ByKeys, true},
  };
  Keys keys = Type("\r5 ");
  Keys twinKeys = keys + Keys{Key{0, {ScriptIdle}}};
  TwinResult twin = RunTwin(twinKeys, true, true, "map.txt.rescue");
  ASSERT_FALSE(twin.Saved.empty()) << "the twin should keep the edits";
  for (const RescueCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Real = Program{};
    std::remove((RealDir.Path + "/map.txt.rescue").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_NO_FATAL_FAILURE(Press(keys));
    ExpectWindowShows(RunTwin(keys, true).Screen, "the paint");
    ASSERT_FALSE(Real.HasEnded()) << "the program ended before it was ended";
    if (c.Crash) {
      ChildEnd crash = wine::RunWindows(RealDir.Path, VURN_CRASH_THREAD, {"vurnmap.exe"});
      ASSERT_EQ(crash.ExitCode, 0) << "the crash's thread should start in the program";
    } else {
      ASSERT_NO_FATAL_FAILURE(EndFromOutside(c.How, Server.Dpy, Win, Real.Pid));
    }
    int code = Real.WaitForExit();
    if (c.Crash) {
      EXPECT_NE(code, 0) << "a crash is no success";
      EXPECT_NE(code, -2) << "the crashed program should end";
    } else {
      EXPECT_EQ(code, twin.Code);
    }
    std::string rescue = ReadFileBytes(RealDir.Path + "/map.txt.rescue");
    EXPECT_TRUE(rescue == twin.Saved)
        << "map.txt.rescue has " << rescue.size() << " bytes, the twin's " << twin.Saved.size()
        << FolderAndErrors(RealDir.Path);
    EXPECT_EQ(ReadFileBytes(RealDir.Path + "/map.txt"), SampleMap());
  }
}

}  // namespace
