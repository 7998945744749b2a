// Mouse painting and undo in the real window: the pointer driven with
// xdotool, keys through XTest, and the window's pixels and the saved file
// compared with the headless twin fed the same events at frame pixels.
#include "xwindow/XActions.h"

using namespace xwindow;

namespace {

class MouseWindowTest : public PointerWindowTest {
 protected:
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
