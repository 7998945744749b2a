// File steps that wait in the real window: an open of a FIFO without a
// writer, of standard input with no data yet, a save to a FIFO without a
// reader. The window shows the twin's frame of the moment the wait begins,
// and Ctrl-Break, the close button and SIGINT end the program with 255.
#include <sys/stat.h>

#include <csignal>

#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

struct WaitCase {
  const char* Name;
  const char* Typed;  // after Enter
  bool Opens;         // an open (the screen is the fresh graphics screen)
  Ending By;          // CtrlBreak, CloseButton or Interrupt
};

// The frame that the twin, fed the same keys, presents as it begins to wait
// for the file; a break then ends its wait at once.
Picture TwinFrameAtTheWait(const Keys& keys) {
  ScratchDir dir;
  WriteFileBytes("map.txt", SampleMap());
  EXPECT_EQ(mkfifo("fifo", 0600), 0);
  int input[2];  // standard input that stays open and empty, as the window's
  EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
  int saved = dup(STDIN_FILENO);
  dup2(input[0], STDIN_FILENO);
  ResetProgram();
  for (const Key& key : keys)
    for (int code : key.Codes) HeadlessKeys({code});
  static bool Waited;
  Waited = false;
  HeadlessOnDescriptorWait = +[] {
    Waited = true;
    BreakPending = 1;
  };
  EXPECT_EQ(HeadlessRun(+[] { ProgramMain(); }), 255);
  EXPECT_TRUE(Waited) << "the twin should wait for the file";
  dup2(saved, STDIN_FILENO);
  for (int fd : {saved, input[0], input[1]}) close(fd);
  Picture frame(Width * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      frame[y * Width + x] = PaletteRgb[HeadlessLastFrame[y][x] & 0x0F];
  return frame;
}

const WaitCase WaitCases[] = {
    {"OpenFifoCtrlBreak", "ofifo\r", true, Ending::CtrlBreak},
    {"OpenFifoCloseButton", "ofifo\r", true, Ending::CloseButton},
    {"OpenFifoInterrupt", "ofifo\r", true, Ending::Interrupt},
    {"OpenStandardInputCtrlBreak", "o\r", true, Ending::CtrlBreak},
    {"OpenStandardInputCloseButton", "o\r", true, Ending::CloseButton},
    {"SaveToFifoCtrlBreak", "s1\r2\rfifo\r", false, Ending::CtrlBreak},
    {"SaveToFifoCloseButton", "s1\r2\rfifo\r", false, Ending::CloseButton},
};

void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.Name;
}

class WindowWaitTest : public WindowTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WindowWaitTest, ShowsTheScreenAndEndsWith255OnABreak) {
  const WaitCase& c = GetParam();
  ASSERT_EQ(mkfifo((RealDir.Path + "/fifo").c_str(), 0600), 0);
  int input[2];  // standard input that stays open and empty
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  Real.StdinFd = input[0];
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  close(input[0]);
  Keys keys = Type("\r") + Type(c.Typed);
  Picture waiting = TwinFrameAtTheWait(keys);
  // An open enters graphics before it reads: a black screen, shown.
  if (c.Opens) {
    ASSERT_TRUE(waiting == BlackScreen());
  }
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(waiting, c.Opens ? "the open" : "the save");
  ASSERT_FALSE(Real.HasEnded()) << "the program should wait; stdout: " << Real.Stdout;
  ASSERT_NO_FATAL_FAILURE(EndFromOutside(c.By, Server.Dpy, Win, Real.Pid));
  EXPECT_EQ(Real.WaitForExit(), 255);
  EXPECT_EQ(Real.Stdout, "^C\r\n");
  close(input[1]);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(RealDir.Path), {}), 2)
      << "map.txt and the FIFO, nothing left by the save";
}

INSTANTIATE_TEST_SUITE_P(Waits, WindowWaitTest, ::testing::ValuesIn(WaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
