// The headless twin's reset: every test starts from ResetProgram, so what one
// test scripts, sets or records on the twin must be gone for the next, but
// for the two echoes, which belong to the process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/Backend.h"
#include "pc/Input.h"
#include "pc/Surface.h"
#include "pc/System.h"

namespace {

void CountCall() {}
void CountMark(int) {}

// Leaves something of every part of the twin behind: a script not yet
// typed, a tone still sounding, recordings, settings and hooks.
void UseTheTwin() {
  HeadlessType("ab");
  HeadlessPause(500);
  HeadlessMark(7);
  HeadlessPointer(InputKind::LeftPress, 10, 20);
  HeadlessClockMs = 1234;
  BackendToneOn(440);
  HeadlessClockMs = 1300;
  BackendToneOff();
  BackendToneOn(880);  // still sounding at the reset
  WriteStandardOutput("out", 3);
  WriteStandardError("err", 3);
  HeadlessFramesPresented = 3;
  HeadlessKeepFrames = true;
  HeadlessFrames.emplace_back(4, uint8_t{1});
  HeadlessLastFrame[5][6] = 9;
  HeadlessGraphicsFails = true;
  HeadlessSeed = 99;
  HeadlessTitle = "a title of a test";
  HeadlessWindow = WindowSettings{3, true, true};
  HeadlessOnDescriptorWait = CountCall;
  HeadlessOnMark = CountMark;
}

void WaitForAKey() {
  BackendWait(-1);
}

TEST(TwinReset, PutsEveryPartBackButTheEchoes) {
  ResetProgram();
  bool echoOut = HeadlessEchoStdout, echoErr = HeadlessEchoStderr;
  UseTheTwin();
  ASSERT_EQ(HeadlessTones.size(), 1u);  // the first tone, 66 ms at 440 Hz
  HeadlessEchoStdout = !echoOut;
  HeadlessEchoStderr = !echoErr;

  ResetProgram();
  bool keptOut = HeadlessEchoStdout, keptErr = HeadlessEchoStderr;
  HeadlessEchoStdout = echoOut;
  HeadlessEchoStderr = echoErr;
  EXPECT_EQ(keptOut, !echoOut);
  EXPECT_EQ(keptErr, !echoErr);

  EXPECT_TRUE(HeadlessTones.empty());
  EXPECT_TRUE(HeadlessStdout.empty());
  EXPECT_EQ(HeadlessStderrLength, 0u);
  EXPECT_EQ(HeadlessClockMs, 0);
  EXPECT_EQ(BackendNowMs(), 0);
  EXPECT_EQ(HeadlessFramesPresented, 0);
  EXPECT_FALSE(HeadlessKeepFrames);
  EXPECT_TRUE(HeadlessFrames.empty());
  EXPECT_EQ(HeadlessLastFrame[5][6], 0);
  EXPECT_FALSE(HeadlessGraphicsFails);
  EXPECT_TRUE(BackendEnterGraphics());
  EXPECT_EQ(HeadlessSeed, 12345u);
  EXPECT_EQ(BackendClockSeed(), 12345u);
  EXPECT_EQ(HeadlessTitle, ProgramTitle);
  EXPECT_EQ(HeadlessWindow.Scale, 0);
  EXPECT_FALSE(HeadlessWindow.Fullscreen);
  EXPECT_FALSE(HeadlessWindow.ShowStops);
  EXPECT_FALSE(StopsShowOnScreen());
  EXPECT_EQ(HeadlessOnDescriptorWait, nullptr);
  EXPECT_EQ(HeadlessOnMark, nullptr);

  // The tone that sounded at the reset is not recorded when it stops.
  BackendToneOff();
  EXPECT_TRUE(HeadlessTones.empty());
  // Nothing of the script is left to type: a wait for a key runs out.
  EXPECT_EQ(HeadlessRun(WaitForAKey), HeadlessKeysRanOut);
  EXPECT_FALSE(InputWaiting());
  EXPECT_EQ(BackendNowMs(), 0);
  ResetProgram();
}

}  // namespace
