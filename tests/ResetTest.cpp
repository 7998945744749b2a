// ResetProgram puts every module back as at the program's start: whatever a
// run left behind (a tool's plan, the mirror, the stamp, the history and its
// limit, an open stroke, waiting input, end and keep hooks) is gone, so that
// the next run in the same test process starts as a new process would.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "map/MapModel.h"
#include "pc/Backend.h"
#include "pc/Input.h"
#include "pc/Surface.h"
#include "runtime/Process.h"

namespace {
struct ResetCase {
  const char* Name;
  std::function<void()> Leave;  // what a run leaves behind
  std::function<std::string()> Observe;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
  *os << c.Name;
}

void EnterGraphics() {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
}

// The cells that hold a code, as "x,y=c" each.
std::string MapText() {
  std::string cells;
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      if (Map[y][x] != 0)
        cells +=
            std::to_string(x) + "," + std::to_string(y) + "=" + static_cast<char>(Map[y][x]) + " ";
  return cells;
}

int HookCalls = 0;
void CountingHook() {
  ++HookCalls;
}

long DueNow(long) {
  return 0;
}

void CountingWork(long) {
  ++HookCalls;
}

class Reset : public testing::TestWithParam<ResetCase> {};

TEST_P(Reset, LeavesNothingOfTheRunBefore) {
  const ResetCase& c = GetParam();
  ResetProgram();
  std::string fresh = c.Observe();
  ResetProgram();
  c.Leave();
  ResetProgram();
  EXPECT_EQ(c.Observe(), fresh);
  ResetProgram();
}

INSTANTIATE_TEST_SUITE_P(
    Program, Reset,
    testing::Values(
        // A plan applied after the reset writes nothing and is no step.
        ResetCase{"TheToolsLastPlan",
                  [] {
                    CycleMirror();
                    PlanShape(Shape::Rectangle, 2, 2, 20, 10, CodeBlock);
                  },
                  [] {
                    EnterGraphics();
                    ApplyPlan(0, 0);
                    return MapText() + " steps " + std::to_string(UndoStepsKept());
                  }},
        ResetCase{"TheMirrorAndTheStamp",
                  [] {
                    CycleMirror();
                    Map[1][1] = CodeKey;
                    CopyToStamp(0, 0, 3, 2, false);
                  },
                  [] {
                    return std::to_string(MirrorAxes) + " " + std::to_string(Stamp.Width) + "x" +
                           std::to_string(Stamp.Height) + " " +
                           std::string(reinterpret_cast<const char*>(&Stamp.Cells[0][0]), 4);
                  }},
        // Three strokes are three steps again, and an open stroke left
        // behind is no part of the first.
        ResetCase{"TheHistoryItsLimitAndTheOpenStroke",
                  [] {
                    EnterGraphics();
                    SetUndoStepLimit(1);
                    for (int16_t x = 0; x < 3; ++x) {
                      StoreCodeInStroke(x, 0, CodeBlock);
                      EndStroke();
                    }
                    Map[5][5] = CodeKey;
                    StoreCodeInStroke(5, 5, CodePoint);
                  },
                  [] {
                    EnterGraphics();
                    StoreCodeInStroke(5, 5, CodeDoor);
                    EndStroke();
                    for (int16_t x = 0; x < 2; ++x) {
                      StoreCodeInStroke(x, 1, CodeBlock);
                      EndStroke();
                    }
                    std::string kept = std::to_string(UndoStepsKept());
                    while (UndoStepsKept() > 0) UndoStep();
                    return kept + " " + std::to_string(RedoStepsKept()) + " " + MapText();
                  }},
        ResetCase{"WaitingInputAndIdleWork",
                  [] {
                    PushKeyCode('x');
                    PushPointerEvent(InputKind::LeftPress, 1, 2);
                    WhileWaiting(DueNow, CountingWork);
                  },
                  [] {
                    std::string waiting =
                        std::to_string(KeysWaiting()) + std::to_string(InputWaiting());
                    // The twin's script is empty: the wait does what work is due, then
                    // ends the run.
                    HookCalls = 0;
                    DropWaitingKeys();
                    try {
                      WaitForInput();
                    } catch (const HeadlessExit&) {
                    }
                    return waiting + " work " + std::to_string(HookCalls);
                  }},
        ResetCase{"EndAndKeepHooks",
                  [] {
                    AtProgramEnd(CountingHook);
                    AtKeepPoint(CountingHook);
                  },
                  [] {
                    HookCalls = 0;
                    RunKeepHooks();
                    RunEndHooks();
                    return std::to_string(HookCalls);
                  }},
        ResetCase{"WhatTheEndSaid", [] { WriteEndLine("kept\n", 5); },
                  [] { return std::string(EndLines()); }}));
}  // namespace
