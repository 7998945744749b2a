// The user's actions in the real-window tests: keys typed through XTest, and
// the pointer through xdotool with the events (at frame pixels) that the
// twin gets for them; the twin run on the same actions.
#pragma once
#include "xwindow/XHarness.h"

// In each test file's own namespace, as xwindow's Up and Down are keys.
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

inline Action Typed(const Keys& keys) {
  Action a;
  a.Typed = keys;
  return a;
}

// The pointer to window position (x, y), with the left button as `held`; in
// a window at scale 1 the twin sees the same numbers.
inline Action MoveTo(int x, int y, bool held, const std::vector<std::string>& then, InputKind kind,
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

inline Action Down(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, true, {"mousedown", "1"}, InputKind::LeftPress, s.Frame(x, y));
}
inline Action Drag(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, true, {}, InputKind::LeftMove, s.Frame(x, y));
}
inline Action Up(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, false, {"mouseup", "1"}, InputKind::LeftRelease, s.Frame(x, y));
}
inline Actions Click(int x, int y, const Scaled& s = {}) {
  return {Down(x, y, s), Up(x, y, s)};
}
inline Action RightClick(int x, int y, const Scaled& s = {}) {
  return MoveTo(x, y, false, {"click", "3"}, InputKind::RightPress, s.Frame(x, y));
}
// One notch of the wheel (X's buttons 4 and 5) with the pointer at (x, y).
inline Action Wheel(int x, int y, bool down, const Scaled& s = {}) {
  return MoveTo(x, y, false, {"click", down ? "5" : "4"},
                down ? InputKind::WheelDown : InputKind::WheelUp, s.Frame(x, y));
}
// The middle button, as the left one above.
inline Action MiddleDown(int x, int y) {
  Action a = MoveTo(x, y, false, {"mousedown", "2"}, InputKind::MiddlePress, {x, y});
  a.MiddleHeld = true;
  return a;
}
inline Action MiddleDrag(int x, int y) {
  Action a = MoveTo(x, y, false, {}, InputKind::MiddleMove, {x, y});
  a.MiddleHeld = true;
  return a;
}
inline Action MiddleUp(int x, int y) {
  return MoveTo(x, y, false, {"mouseup", "2"}, InputKind::MiddleRelease, {x, y});
}

// Pointer actions done while modifier keys are held: the keys go down before
// them and up after them, and the twin's events carry `mods`.
inline Action KeyDown(const char* keys) {
  Action a;
  a.Xdo = {"keydown", keys};
  return a;
}
inline Action KeyUp(const char* keys) {
  Action a;
  a.Xdo = {"keyup", keys};
  return a;
}
inline std::vector<Action> Holding(const char* keys, uint8_t mods, std::vector<Action> actions) {
  for (Action& a : actions) a.Mods = mods;
  actions.insert(actions.begin(), KeyDown(keys));
  actions.push_back(KeyUp(keys));
  return actions;
}

inline Action CtrlKey(const char* key, int code) {
  Action a;
  a.Xdo = {"key", "--clearmodifiers", key};
  a.Codes = {code};
  return a;
}

inline Action AltKey(const char* key, int scanCode) {
  Action a = CtrlKey(key, 0);
  a.Codes.push_back(scanCode);
  return a;
}

inline Actions operator+(Actions a, const Actions& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The twin fed the actions' keys and pointer events in order: by default on
// the sample map.txt, or in a folder that `prepare` fills, running `body`.
inline void WriteSampleMap() {
  WriteFileBytes("map.txt", SampleMap());
}
inline void RunProgramMain() {
  ProgramMain();
}
inline TwinResult RunTwinActions(const Actions& actions, const char* savedName = nullptr,
                                 void (*prepare)() = WriteSampleMap,
                                 void (*body)() = RunProgramMain) {
  ScratchDir dir;
  prepare();
  ResetProgram();
  for (const Action& a : actions) {
    for (const Key& key : a.Typed)
      for (int code : key.Codes) HeadlessKeys({code});
    for (int code : a.Codes) HeadlessKeys({code});
    for (const auto& [kind, at] : a.Pointer) HeadlessPointer(kind, at.first, at.second, a.Mods);
  }
  TwinResult result;
  result.Code = HeadlessRun(body);
  result.Screen = TwinScreen();
  if (savedName) result.Saved = ReadFileBytes(savedName);
  return result;
}

// A window test that drives the pointer with xdotool as well as keys.
class PointerWindowTest : public WindowTest {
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
};

}  // namespace
