// Mouse painting and undo in the real window: the pointer driven with
// xdotool, keys through XTest, and the window's pixels and the saved file
// compared with the headless twin fed the same events at frame pixels.
#include "xwindow/XHarness.h"

using namespace xwindow;

namespace {

// One thing the user does: keys typed, or an xdotool command together with
// the pointer events (frame pixels) that the twin gets for it.
struct Action {
  Keys Typed;
  std::vector<std::string> Xdo;  // "%W" stands for the window
  std::vector<std::pair<InputKind, std::pair<int, int>>> Pointer;
  std::vector<int> Codes;            // key codes that the xdotool command gives
  int PointerX = -1, PointerY = -1;  // where the pointer is afterwards, in the window
  bool LeftHeld = false;             // and whether the left button is down
  bool MiddleHeld = false;           // and the middle one
  uint8_t Mods = 0;                  // the modifiers the twin's pointer events carry
};
using Actions = std::vector<Action>;

Action Typed(const Keys& keys) {
  Action a;
  a.Typed = keys;
  return a;
}

// The pointer to window position (x, y), with the left button as `held`; in
// a window at scale 1 the twin sees the same numbers.
Action MoveTo(int x, int y, bool held, const std::vector<std::string>& then, InputKind kind,
              std::pair<int, int> frame) {
  Action a;
  a.Xdo = {"mousemove", "--window", "%W", std::to_string(x), std::to_string(y)};
  a.Xdo.insert(a.Xdo.end(), then.begin(), then.end());
  a.Pointer.push_back({kind, frame});
  a.PointerX = x;
  a.PointerY = y;
  a.LeftHeld = held;
  return a;
}

struct Scaled {
  int Scale = 1, Left = 0, Top = 0;  // how the frame lies in the window
  std::pair<int, int> Frame(int x, int y) const {
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return {floorDiv(x - Left, Scale), floorDiv(y - Top, Scale)};
  }
};

Action Down(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, true, {"mousedown", "1"}, InputKind::LeftPress, s.Frame(x, y));
}
Action Drag(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, true, {}, InputKind::LeftMove, s.Frame(x, y));
}
Action Up(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, false, {"mouseup", "1"}, InputKind::LeftRelease, s.Frame(x, y));
}
Actions Click(int x, int y, const Scaled& s = {}) {
  return {Down(x, y, s), Up(x, y, s)};
}
Action RightClick(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, false, {"click", "3"}, InputKind::RightPress, s.Frame(x, y));
}
// The middle button, as the left one above.
Action MiddleDown(int x, int y) {
  Action a = MoveTo(x, y, false, {"mousedown", "2"}, InputKind::MiddlePress, {x, y});
  a.MiddleHeld = true;
  return a;
}
Action MiddleDrag(int x, int y) {
  Action a = MoveTo(x, y, false, {}, InputKind::MiddleMove, {x, y});
  a.MiddleHeld = true;
  return a;
}
Action MiddleUp(int x, int y) {
  return MoveTo(x, y, false, {"mouseup", "2"}, InputKind::MiddleRelease, {x, y});
}

// Pointer actions done while modifier keys are held: the keys go down before
// them and up after them, and the twin's events carry `mods`.
Action KeyDown(const char* keys) {
  Action a;
  a.Xdo = {"keydown", keys};
  return a;
}
Action KeyUp(const char* keys) {
  Action a;
  a.Xdo = {"keyup", keys};
  return a;
}
std::vector<Action> Holding(const char* keys, uint8_t mods, std::vector<Action> actions) {
  for (Action& a : actions) a.Mods = mods;
  actions.insert(actions.begin(), KeyDown(keys));
  actions.push_back(KeyUp(keys));
  return actions;
}

Action CtrlKey(const char* key, int code) {
  Action a;
  a.Xdo = {"key", "--clearmodifiers", key};
  a.Codes = {code};
  return a;
}

Action AltKey(const char* key, int scanCode) {
  Action a = CtrlKey(key, 0);
  a.Codes.push_back(scanCode);
  return a;
}

Actions operator+(Actions a, const Actions& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TwinResult RunTwinActions(const Actions& actions, const char* savedName = nullptr) {
  ScratchDir dir;
  WriteFileBytes("map.txt", SampleMap());
  ResetProgram();
  for (const Action& a : actions) {
    for (const Key& key : a.Typed)
      for (int code : key.Codes) HeadlessKeys({code});
    for (int code : a.Codes) HeadlessKeys({code});
    for (const auto& [kind, at] : a.Pointer) HeadlessPointer(kind, at.first, at.second, a.Mods);
  }
  TwinResult result;
  result.Code = HeadlessRun(+[] { ProgramMain(); });
  result.Screen = TwinScreen();
  if (savedName) result.Saved = ReadFileBytes(savedName);
  return result;
}

class MouseWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (FindOnPath("xdotool").empty())
      FAIL() << "xdotool is not installed: the mouse window tests need the Debian package xdotool";
  }

  // Runs xdotool on the test's X server and waits for it to end.
  void Xdo(std::vector<std::string> words) {
    for (std::string& w : words)
      if (w == "%W") w = std::to_string(Win);
    std::string xdotool = FindOnPath("xdotool");
    ChildEnd run = RunChild([&] {
      setenv("DISPLAY", Server.Name.c_str(), 1);
      ExecProgram(xdotool, words);
    });
    ASSERT_EQ(run.ExitCode, 0) << "xdotool " << words[0] << " failed: " << run.Stderr;
  }

  // Waits until the server has done the pointer's part of an action, so
  // that keys typed next come after it.
  void AwaitPointer(const Action& a) {
    Display* dpy = Server.Dpy;
    auto deadline = DeadlineIn(PatienceMs);
    for (;;) {
      Window root, child;
      int rootX, rootY, x, y;
      unsigned mask = 0;
      XQueryPointer(dpy, Win, &root, &child, &rootX, &rootY, &x, &y, &mask);
      if (x == a.PointerX && y == a.PointerY && ((mask & Button1Mask) != 0) == a.LeftHeld &&
          ((mask & Button2Mask) != 0) == a.MiddleHeld)
        return;
      ASSERT_LT(Clock::now(), deadline)
          << "the pointer did not get to (" << a.PointerX << ", " << a.PointerY << ")";
      Pause(5);
    }
  }

  void Do(const Actions& actions) {
    for (const Action& a : actions) {
      if (!a.Typed.empty()) {
        ASSERT_NO_FATAL_FAILURE(Press(a.Typed));
      }
      if (a.Xdo.empty()) continue;
      ASSERT_NO_FATAL_FAILURE(Xdo(a.Xdo));
      if (a.PointerX >= 0) {
        ASSERT_NO_FATAL_FAILURE(AwaitPointer(a));
      }
      XSync(Server.Dpy, False);
    }
  }

  // Saves through the dialog and checks the file against the twin's, then
  // quits. The save is done once the map shows again, or (where the window
  // is scaled and its picture not compared) once the file is complete.
  void ExpectSavedLikeTheTwin(const Actions& before, bool comparePicture = true) {
    Actions save{Typed(Type("s7\r8\rsaved.txt\r"))};
    TwinResult twin = RunTwinActions(before + save, "saved.txt");
    ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
    ASSERT_NO_FATAL_FAILURE(Do(save));
    std::string path = RealDir.Path + "/saved.txt";
    if (comparePicture) {
      ExpectWindowShows(twin.Screen, "the save");
    } else {
      auto deadline = DeadlineIn(PatienceMs);
      while (ReadFileBytes(path).size() < twin.Saved.size() && Clock::now() < deadline)
        Pause(PollMs);
    }
    EXPECT_TRUE(ReadFileBytes(path) == twin.Saved) << "saved.txt differs from the twin's";
    ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
    EXPECT_EQ(Real.WaitForExit(), 0);
  }
};

// Cell (x, y)'s middle pixel on a window at scale 1.
int Mid(int cell) {
  return cell * 10 + 5;
}

TEST_F(MouseWindowTest, PaintingPickingAndUndoShowLikeTheTwin) {
  Actions actions =
      Actions{Typed(Type("\r2"))} +
      Actions{Down(Mid(3), Mid(3)), Drag(Mid(40), Mid(30)), Drag(Mid(60), Mid(8)),
              Up(Mid(60), Mid(8))} +                           // a fast drag: joined cells
      Click(Mid(12), Mid(36)) +                                // a click
      Actions{Typed(Type("5")), RightClick(Mid(3), Mid(3))} +  // picks the block again
      Click(Mid(20), Mid(36)) +                                // so this is a block too
      Click(300, 440) +                                        // the legend: nothing
      Actions{CtrlKey("ctrl+z", 26)};                          // takes the last click back
  TwinResult twin = RunTwinActions(actions);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Do(actions));
  ExpectWindowShows(twin.Screen, "painting with the mouse and an undo");

  Actions more{CtrlKey("ctrl+z", 26), CtrlKey("ctrl+y", 25), Typed(Type("z")),
               Typed({Right, Right}), CtrlKey("ctrl+z", 26), Typed({Right})};
  TwinResult after = RunTwinActions(actions + more);
  ASSERT_NO_FATAL_FAILURE(Do(more));
  ExpectWindowShows(after.Screen, "undo, redo and an undo of continuous painting");
  ExpectSavedLikeTheTwin(actions + more);
}

// The drawing tools by the pointer: each gesture with its modifiers held
// through XTest, the preview while the button is held, the shape after the
// release, and a cancelled line that leaves no trace.
TEST_F(MouseWindowTest, ShapesByThePointerWithModifiersShowLikeTheTwin) {
  const Key Esc{XK_Escape, {27}};
  std::vector<std::pair<const char*, Actions>> stages = {
      {"the start", {Typed(Type("\r2"))}},
      {"a line held",
       Holding("shift", PointerShift, {Down(Mid(3), Mid(3)), Drag(Mid(20), Mid(9))})},
      {"the line drawn", {KeyDown("shift"), Up(Mid(20), Mid(9)), KeyUp("shift")}},
      {"a rectangle held",
       Holding("ctrl", PointerCtrl, {Down(Mid(25), Mid(5)), Drag(Mid(38), Mid(14))})},
      {"the rectangle drawn", {KeyDown("ctrl"), Up(Mid(38), Mid(14)), KeyUp("ctrl")}},
      {"a filled rectangle",
       Actions{Typed(Type("5"))} +
           Holding("ctrl+shift", PointerCtrl | PointerShift,
                   {Down(Mid(40), Mid(30)), Drag(Mid(44), Mid(33)), Up(Mid(44), Mid(33))})},
      {"a fill", Actions{Typed(Type("6"))} + Holding("alt", PointerAlt, Click(Mid(30), Mid(9)))},
      {"a selection held", {MiddleDown(Mid(24), Mid(4)), MiddleDrag(Mid(39), Mid(15))}},
      {"the selection copied", {MiddleUp(Mid(39), Mid(15))}},
      {"the stamp held", Holding("shift", PointerShift,
                                 {MiddleDown(Mid(10), Mid(20)), MiddleDrag(Mid(12), Mid(30))})},
      {"the stamp placed", {KeyDown("shift"), MiddleUp(Mid(12), Mid(30)), KeyUp("shift")}},
      {"a cut", Holding("ctrl", PointerCtrl,
                        {MiddleDown(Mid(41), Mid(29)), MiddleDrag(Mid(43), Mid(31)),
                         MiddleUp(Mid(43), Mid(31))})},
      {"a line cancelled with Esc",
       Holding("shift", PointerShift, {Down(Mid(50), Mid(2)), Drag(Mid(60), Mid(12))}) +
           Actions{Typed({Esc}), Up(Mid(60), Mid(12))}},
      {"a line cancelled off the map",
       Holding("shift", PointerShift,
               {Down(Mid(52), Mid(4)), Drag(Mid(60), Mid(12)), Up(Mid(30), 450)})},
      {"an undo and a line by the keys",
       {CtrlKey("ctrl+z", 26), CtrlKey("ctrl+k", 11), Typed({Right, Right, Right, xwindow::Down}),
        CtrlKey("ctrl+l", 12)}},
      // Alt+E gives 0 and then 18, the code of Ctrl+R.
      {"a rectangle by Alt+E",
       {Typed({xwindow::Down, xwindow::Down}), AltKey("alt+e", 18), CtrlKey("ctrl+w", 23),
        CtrlKey("ctrl+g", 7)}},
  };
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  Actions done;
  for (const auto& [what, actions] : stages) {
    done = done + actions;
    TwinResult twin = RunTwinActions(done);
    ASSERT_EQ(twin.Code, HeadlessKeysRanOut) << what;
    ASSERT_NO_FATAL_FAILURE(Do(actions));
    ExpectWindowShows(twin.Screen, what);
    if (HasFailure()) return;
  }
  ExpectSavedLikeTheTwin(done);
}

// Window sizes that fit the X screen (1280 x 1024), with how they show the
// picture: its scale and where its top-left pixel lies.
struct SizeCase {
  const char* Name;
  int W, H;
  Scaled Place;
};

const SizeCase SizeCases[] = {
    {"ScaleTwoWithBandsAboveAndBelow", 1280, 1010, {2, 0, 25}},
    {"ScaleOneCentred", 900, 700, {1, 130, 110}},
    {"ScaleOneOddMargins", 643, 483, {1, 1, 1}},
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.Name;
}

class MouseSizeTest : public MouseWindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MouseSizeTest, TheScaledWindowMapsThePointerOntoThePicture) {
  const SizeCase& c = GetParam();
  const Scaled& s = c.Place;
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ASSERT_NO_FATAL_FAILURE(Xdo({"windowmove", "%W", "0", "0"}));
  ASSERT_NO_FATAL_FAILURE(Xdo({"windowsize", "%W", std::to_string(c.W), std::to_string(c.H)}));
  auto deadline = DeadlineIn(PatienceMs);
  for (XWindowAttributes at{};
       XGetWindowAttributes(Server.Dpy, Win, &at), at.width != c.W || at.height != c.H;) {
    ASSERT_LT(Clock::now(), deadline) << "the window was not resized";
    Pause(PollMs);
  }
  // The window position of frame pixel (x, y), plus an offset inside it.
  auto at = [&](int x, int y, int inside = 0) {
    return std::pair<int, int>{s.Left + s.Scale * x + inside, s.Top + s.Scale * y + inside};
  };
  auto clickAt = [&](std::pair<int, int> p) { return Click(p.first, p.second, s); };
  Actions actions = Actions{Typed(Type("\r")), Typed(Type("2"))} +
                    clickAt(at(Mid(10), Mid(10))) +       // cell (10, 10)
                    clickAt(at(0, 0)) +                   // the map's first pixel: (0, 0)
                    clickAt(at(639, 399, s.Scale - 1)) +  // its last pixel: (63, 39)
                    clickAt(at(Mid(20), 400)) +           // the band under the map
                    clickAt(at(Mid(30), 470));            // the legend
  // The black bands, where the window has them.
  if (s.Left > 0) actions = actions + clickAt({s.Left - 1, c.H / 2});
  if (s.Left + 640 * s.Scale < c.W) actions = actions + clickAt({s.Left + 640 * s.Scale, c.H / 2});
  if (s.Top > 0) actions = actions + clickAt({c.W / 2, s.Top - 1});
  if (s.Top + 480 * s.Scale < c.H) actions = actions + clickAt({c.W / 2, s.Top + 480 * s.Scale});
  auto [x0, y0] = at(Mid(5), Mid(30));
  auto [x1, y1] = at(Mid(25), Mid(33));
  actions = actions + Actions{Down(x0, y0, s), Drag(x1, y1, s), Up(x1, y1, s)};
  Actions run(actions.begin() + 1, actions.end());  // Enter was pressed already
  ASSERT_NO_FATAL_FAILURE(Do(run));
  ExpectSavedLikeTheTwin(actions, false);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MouseSizeTest, ::testing::ValuesIn(SizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
