// Undo and redo of strokes on the headless twin: Ctrl+Z (26) and Ctrl+Y
// (25) through the key table, with Alt+[ and Alt+P as their aliases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "editor/Undo.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "support/TestSupport.h"

namespace {
constexpr int Right = 77, Down = 80, Left = 75;
const std::vector<int> CtrlZ{26}, CtrlY{25}, AltBracket{0, 26}, AltP{0, 25};

struct Snapshot {
  std::vector<uint8_t> Cells, Picture;
  bool Edited;
};

Snapshot Take() {
  const uint8_t* m = &Map[0][0];
  const uint8_t* p = &GraphPixels[0][0];
  return {{m, m + sizeof Map}, {p, p + sizeof GraphPixels}, MapEdited()};
}

// Scripts one part of a run: keys and pointer events.
using Script = std::function<void()>;

void Keys(const std::vector<int>& codes) {
  for (int c : codes) HeadlessKeys({c});
}

class UndoTest : public testing::Test {
 protected:
  ScratchDir Dir;
  void SetUp() override {
    WriteFileBytes("map.txt", MapFileText(100, 5, {"S", "", "   ..", "", "  ####"}));
  }
  // The program run on the parts given, after Enter; it must end waiting.
  static Snapshot RunWith(const std::vector<Script>& parts) {
    ResetProgram();
    HeadlessType("\r");
    for (const Script& part : parts) part();
    EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
    return Take();
  }
  // What the screen should show after an undo or redo: every cell as the
  // map holds it and the box at the cursor (no cross is near the strokes, so
  // redrawing single cells leaves what a full redraw draws).
  static std::vector<uint8_t> MapWithBox() {
    DrawScreen();
    MoveCursor(CursorX, CursorY);
    const uint8_t* p = &GraphPixels[0][0];
    return {p, p + sizeof GraphPixels};
  }
};

// A stroke of each kind, after an earlier stroke that must stay.
struct StrokeCase {
  const char* Name;
  Script Stroke;
};

void Drag() {
  HeadlessPointer(InputKind::LeftPress, 205, 105);
  HeadlessPointer(InputKind::LeftMove, 255, 135);
  HeadlessPointer(InputKind::LeftMove, 255, 185);
  HeadlessPointer(InputKind::LeftRelease, 255, 185);
}

const StrokeCase StrokeCases[] = {
    {"space paint", [] { HeadlessType("6 "); }},
    {"alt d paint",
     [] {
       Keys({'6', 0, 32});
     }},
    {"mouse press drag release", [] { HeadlessType("7"), Drag(); }},
    {"mouse click",
     [] {
       HeadlessType("a");
       HeadlessPointer(InputKind::LeftPress, 455, 255);
       HeadlessPointer(InputKind::LeftRelease, 455, 255);
     }},
    {"continuous painting run",
     [] {
       HeadlessType("5z"), Keys({0, Right, 0, Down, 0, Right}), HeadlessType("x");
     }},
    {"continuous painting with a drag inside",
     [] {
       HeadlessType("5z"), Drag(), Keys({0, Left}), HeadlessType("x");
     }},
    {"continuous painting over the same cells",
     [] {
       HeadlessType("2z5");  // block, then point on (31, 20)
       Keys({0, Right, 0, Left});
       HeadlessType("6x");
     }},
};

void PrintTo(const StrokeCase& c, std::ostream* out) {
  *out << c.Name;
}

class UndoStrokeTest : public UndoTest, public testing::WithParamInterface<StrokeCase> {};

TEST_P(UndoStrokeTest, UndoRestoresTheStrokesCellsAndRedoRepaintsThem) {
  Script earlier = [] { Keys({0, Right}), HeadlessType("2 "); };  // a block at (32, 20)
  Script stroke = GetParam().Stroke;
  Script undo = [] { Keys(CtrlZ); }, redo = [] { Keys(CtrlY); };
  Snapshot before = RunWith({earlier});
  Snapshot after = RunWith({earlier, stroke});
  ASSERT_NE(after.Cells, before.Cells) << "the stroke should change cells";

  Snapshot undone = RunWith({earlier, stroke, undo});
  EXPECT_EQ(undone.Cells, before.Cells);
  EXPECT_TRUE(undone.Picture == MapWithBox());
  EXPECT_EQ(UndoStepsKept(), 1);
  EXPECT_EQ(RedoStepsKept(), 1);

  Snapshot redone = RunWith({earlier, stroke, undo, redo});
  EXPECT_EQ(redone.Cells, after.Cells);
  EXPECT_TRUE(redone.Picture == MapWithBox());

  // A second undo takes the earlier stroke back too, a third finds nothing.
  Snapshot twice = RunWith({earlier, stroke, undo, undo, undo});
  EXPECT_FALSE(twice.Edited) << "back to the map as loaded";
  EXPECT_EQ(RedoStepsKept(), 2);
}

INSTANTIATE_TEST_SUITE_P(Strokes, UndoStrokeTest, testing::ValuesIn(StrokeCases),
                         [](const testing::TestParamInfo<StrokeCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// Alt+[ and Alt+P give 0 and then the codes of Ctrl+Z and Ctrl+Y.
TEST_F(UndoTest, AltBracketAndAltPActAsCtrlZAndCtrlY) {
  Script stroke = [] { HeadlessType("2 "), Keys({0, Right}), HeadlessType("3 "); };
  for (bool redo : {false, true}) {
    Snapshot ctrl = RunWith({stroke, [&] { Keys(CtrlZ), Keys(CtrlZ); },
                             [&] {
                               if (redo) Keys(CtrlY);
                             }});
    Snapshot alt = RunWith({stroke, [&] { Keys(AltBracket), Keys(AltBracket); },
                            [&] {
                              if (redo) Keys(AltP);
                            }});
    EXPECT_EQ(alt.Cells, ctrl.Cells) << (redo ? "redo" : "undo");
    EXPECT_TRUE(alt.Picture == ctrl.Picture) << (redo ? "redo" : "undo");
  }
}

TEST_F(UndoTest, CtrlZEndsContinuousPaintingFirst) {
  Snapshot before = RunWith({});
  Snapshot undone = RunWith({[] { HeadlessType("5z"), Keys({0, Right, 0, Right}), Keys(CtrlZ); }});
  EXPECT_EQ(undone.Cells, before.Cells) << "the whole run taken back";
  // Continuous painting is off now: a move paints nothing.
  Snapshot moved = RunWith({[] {
    HeadlessType("5z"), Keys({0, Right, 0, Right}), Keys(CtrlZ), Keys({0, Right});
  }});
  EXPECT_EQ(moved.Cells, before.Cells);
  EXPECT_EQ(CursorX, 34);
  // So does Alt+[: its 0 still paints, as part of the run it ends.
  Snapshot alt = RunWith({[] {
    HeadlessType("5z"), Keys({0, Right}), Keys(AltBracket), Keys({0, Right});
  }});
  EXPECT_EQ(alt.Cells, before.Cells);
}

TEST_F(UndoTest, CtrlZEndsADragGoingOn) {
  Snapshot before = RunWith({});
  Snapshot after = RunWith({[] {
    HeadlessType("2");
    HeadlessPointer(InputKind::LeftPress, 105, 105);
    HeadlessPointer(InputKind::LeftMove, 155, 105);
    Keys(CtrlZ);                                     // while the button is held
    HeadlessPointer(InputKind::LeftMove, 305, 105);  // paints nothing
    HeadlessPointer(InputKind::LeftRelease, 305, 105);
  }});
  EXPECT_EQ(after.Cells, before.Cells);
  EXPECT_EQ(RedoStepsKept(), 1);
}

TEST_F(UndoTest, AStrokeThatChangesNoCellIsNoStep) {
  Snapshot before = RunWith({});
  Snapshot after = RunWith({[] {
    HeadlessType("2 ");          // a block on (31, 20)
    HeadlessType(" ");           // the same again: no change
    HeadlessType("z5");          // continuous: block, then point ...
    HeadlessType("2x");          // ... and back to block: no change in all
    Keys({0, Right, 0, Right});  // moves are no strokes
    HeadlessType("1");
    HeadlessPointer(InputKind::LeftPress, 55, 5);  // clear on the clear (5, 0)
    HeadlessPointer(InputKind::LeftRelease, 55, 5);
  }});
  EXPECT_EQ(UndoStepsKept(), 1);
  Snapshot undone = RunWith({[] {
    HeadlessType("2  z52x"), Keys({0, Right, 0, Right}), HeadlessType("1");
    HeadlessPointer(InputKind::LeftPress, 55, 5);
    HeadlessPointer(InputKind::LeftRelease, 55, 5);
    Keys(CtrlZ);
  }});
  EXPECT_EQ(undone.Cells, before.Cells) << "one undo takes the one block back";
  EXPECT_NE(after.Cells, before.Cells);
}

TEST_F(UndoTest, ANewStrokeAfterAnUndoDropsTheRedoSteps) {
  RunWith({[] {
    HeadlessType("2 "), Keys({0, Right}), HeadlessType(" ");  // two blocks
    Keys(CtrlZ), Keys(CtrlZ);
    Keys({0, Down}), HeadlessType("5 ");  // a point at (32, 21)
    Keys(CtrlY);                          // nothing left to redo
  }});
  EXPECT_EQ(RedoStepsKept(), 0);
  EXPECT_EQ(Map[20][31], ' ');
  EXPECT_EQ(Map[20][32], ' ');
  EXPECT_EQ(Map[21][32], '.');
  // But a stroke that changes nothing keeps them.
  RunWith({[] {
    HeadlessType("2 "), Keys(CtrlZ);
    HeadlessType("1 ");  // clear on a clear cell
    Keys(CtrlY);
  }});
  EXPECT_EQ(Map[20][31], '#');
}

// A load, by "r" or by the open dialog, clears the history; a save keeps it.
struct LoadCase {
  const char* Name;
  const char* Typed;
  bool Keeps;
};

const LoadCase LoadCases[] = {
    {"reload", "r", false},
    {"open", "omap.txt\r", false},
    {"save", "s7\r8\rsaved.txt\r", true},
};

void PrintTo(const LoadCase& c, std::ostream* out) {
  *out << c.Name;
}

class UndoLoadTest : public UndoTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(UndoLoadTest, ALoadClearsTheHistoryAndASaveKeepsIt) {
  const LoadCase& c = GetParam();
  Script paint = [] { HeadlessType("2 "), Keys({0, Right}), HeadlessType(" "), Keys(CtrlZ); };
  Snapshot loaded = RunWith({paint, [&] { HeadlessType(c.Typed); }});
  EXPECT_EQ(UndoStepsKept(), c.Keeps ? 1 : 0);
  EXPECT_EQ(RedoStepsKept(), c.Keeps ? 1 : 0);
  Snapshot undone =
      RunWith({paint, [&] { HeadlessType(c.Typed), Keys(CtrlZ), Keys(CtrlY), Keys(CtrlY); }});
  if (c.Keeps) {
    // Undo, then redo twice: both blocks, the file's map before them.
    EXPECT_EQ(Map[20][31], '#');
    EXPECT_EQ(Map[20][32], '#');
    EXPECT_TRUE(MapEdited()) << "the save held only the first block";
  } else {
    EXPECT_EQ(undone.Cells, loaded.Cells) << "nothing to undo or redo after a load";
    EXPECT_EQ(Map[20][31], ' ');
    EXPECT_FALSE(MapEdited());
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, UndoLoadTest, testing::ValuesIn(LoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(UndoTest, TheUnsavedEditsMarkFollowsUndoBackToTheSavedState) {
  Script edit = [] { HeadlessType("2 "); };
  Script save = [] { HeadlessType("s1\r2\rsaved.txt\r"); };
  Script more = [] { Keys({0, Right}), HeadlessType("3 "); };
  Script undo = [] { Keys(CtrlZ); }, redo = [] { Keys(CtrlY); };
  EXPECT_TRUE(RunWith({edit}).Edited);
  EXPECT_FALSE(RunWith({edit, undo}).Edited);
  EXPECT_TRUE(RunWith({edit, undo, redo}).Edited);
  EXPECT_FALSE(RunWith({edit, save}).Edited);
  EXPECT_TRUE(RunWith({edit, save, more}).Edited);
  EXPECT_FALSE(RunWith({edit, save, more, undo}).Edited) << "back to what was saved";
  EXPECT_TRUE(RunWith({edit, save, more, undo, undo}).Edited) << "before the save";
}

TEST_F(UndoTest, KeepsTheLastThousandSteps) {
  ASSERT_EQ(UndoStepLimit, 1000);
  // 1,001 strokes on (31, 20), each changing it: block, point, meater,
  // block, ...; the last paints a point.
  Script strokes = [] {
    const char* paints[] = {"2 ", "5 ", "6 "};
    for (int i = 0; i <= UndoStepLimit; ++i) HeadlessType(paints[i % 3]);
  };
  auto undos = [](int count) {
    return [count] {
      for (int i = 0; i < count; ++i) Keys(CtrlZ);
    };
  };
  Snapshot thousand = RunWith({strokes, undos(UndoStepLimit)});
  EXPECT_EQ(UndoStepsKept(), 0);
  EXPECT_EQ(RedoStepsKept(), UndoStepLimit);
  EXPECT_EQ(Map[20][31], '#') << "all but the first stroke taken back";
  // The 1,001st undo finds nothing: the first stroke went.
  Snapshot more = RunWith({strokes, undos(UndoStepLimit + 1)});
  EXPECT_EQ(more.Cells, thousand.Cells);
  EXPECT_TRUE(more.Picture == thousand.Picture) << "it draws nothing either";
  EXPECT_EQ(RedoStepsKept(), UndoStepLimit);
  RunWith({strokes, undos(UndoStepLimit + 1), [] {
             for (int i = 0; i < UndoStepLimit; ++i) Keys(CtrlY);
           }});
  EXPECT_EQ(Map[20][31], '.') << "all of them again";
  EXPECT_EQ(UndoStepsKept(), UndoStepLimit);
}

TEST_F(UndoTest, UndoAndRedoWithoutStepsDrawNothing) {
  Snapshot before = RunWith({});
  Snapshot after = RunWith({[] { Keys(CtrlZ), Keys(CtrlY); }});
  EXPECT_TRUE(after.Picture == before.Picture) << "no box drawn either";
}

}  // namespace
