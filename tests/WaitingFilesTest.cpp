// File steps that wait (a FIFO without a partner, standard input with no
// data yet) end by a break like any other wait, and a program started with
// standard descriptors closed never takes a file for one of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "os/FileReading.h"
#include "os/FileSaving.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
// The program in a child with the keys queued and `input` as its standard
// input, interrupted by SIGINT once it waits for a file.
ChildEnd InterruptedWhileWaiting(int input) {
  static int Waiting[2];  // the child says on it that it waits
  if (pipe(Waiting) != 0) return {};
  ChildEnd end = RunChild(
      [input] {
        dup2(input, STDIN_FILENO);
        HeadlessOnDescriptorWait = +[] {
          if (Waiting[1] < 0) return;
          if (write(Waiting[1], "w", 1) != 1) _exit(120);
          close(Waiting[1]);
          Waiting[1] = -1;
        };
        OpenPlatform();
        _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
      },
      [](pid_t pid) {
        close(Waiting[1]);
        char said;
        if (read(Waiting[0], &said, 1) == 1) kill(pid, SIGINT);
      });
  close(Waiting[0]);
  return end;
}

struct WaitCase {
  const char* Name;
  const char* Typed;  // after Enter at the banner
};

const WaitCase WaitCases[] = {
    {"open_of_a_FIFO_without_a_writer", "2 ofifo\r"},
    {"open_of_standard_input_without_data", "2 o\r"},
    {"save_to_a_FIFO_without_a_reader", "2 s1\r2\rfifo\r"},
};

void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.Name;
}

class WaitTest : public testing::TestWithParam<WaitCase> {
 protected:
  ScratchDir Dir;
  void SetUp() override {
    ResetProgram();
    WriteFileBytes("map.txt", MapFileText(100, 5, {"S"}));
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
  }
};

TEST_P(WaitTest, CtrlCEndsItWith255AndKeepsTheEdits) {
  HeadlessType(std::string("\r") + GetParam().Typed);
  // Standard input: a pipe that stays open and empty.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ChildEnd end = InterruptedWhileWaiting(input[0]);
  close(input[0]);
  close(input[1]);
  EXPECT_EQ(end.Signal, 0);
  EXPECT_EQ(end.ExitCode, 255);
  EXPECT_EQ(end.Stdout, "^C\r\n");
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
  EXPECT_EQ(ReadFileBytes("map.txt"), MapFileText(100, 5, {"S"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 3)
      << "map.txt, fifo and the rescue copy, nothing else";
}

INSTANTIATE_TEST_SUITE_P(Files, WaitTest, testing::ValuesIn(WaitCases),
                         [](const testing::TestParamInfo<WaitCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

bool IsDevNull(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

// Started as `vurnmap <&- 2>&-`: the descriptors are opened on /dev/null
// before anything else, so the map file is not taken for standard input.
TEST(ClosedDescriptors, AreOpenedOnDevNullFirst) {
  ScratchDir dir;
  WriteFileBytes("map.txt", MapFileText(1, 2, {}));
  ChildEnd end = RunChild([] {
    close(STDIN_FILENO);
    close(STDERR_FILENO);
    OpenPlatform();
    if (!IsDevNull(STDIN_FILENO) || !IsDevNull(STDERR_FILENO)) _exit(10);
    int handle = FileOpenRead("map.txt");
    if (IoError || handle <= STDERR_FILENO) _exit(11);
    FileCloseRead(handle);
    if (fcntl(handle, F_GETFD) != -1) _exit(12);  // closed like any file
  });
  EXPECT_EQ(end.ExitCode, 0);
}

// A message on standard output during a save goes nowhere, never into the
// new file that took the closed descriptor's number.
TEST(ClosedDescriptors, AClosedStandardOutputNeverWritesIntoASavedFile) {
  ScratchDir dir;
  ChildEnd end = RunChild([] {
    close(STDOUT_FILENO);
    OpenPlatform();
    if (!IsDevNull(STDOUT_FILENO)) _exit(10);
    const uint8_t bytes[] = "the file's bytes";
    FileCreateSave("saved.txt");
    WriteStandardOutput("message", 7);
    FileWriteSave(bytes, sizeof bytes - 1);
    FileCommitSave();
    if (IoError) _exit(11);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(ReadFileBytes("saved.txt"), "the file's bytes");
}
}  // namespace
