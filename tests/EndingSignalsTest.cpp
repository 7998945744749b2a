// Every signal whose default action ends the process ends the editor after
// the end hooks (the rescue copy), by the same signal; SIGINT is a break;
// SIGPIPE and SIGXFSZ are ignored, as are signals ignored at start. A second
// signal while the hooks run waits until they are done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/System.h"
#include "runtime/Process.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
const std::vector<std::string> Rows = {"S", "", "   .."};

std::string PaintedMap() {
  std::vector<std::string> rows = Rows;
  rows.resize(21);
  rows[20] = std::string(31, ' ') + '#';
  return MapFileText(100, 5, rows);  // the file's numbers, the edited cell
}

enum class Start { Default, Ignored, Handled };
enum class Outcome {
  EndsBySignal,  // after the rescue, by the signal itself
  Break,         // exit code 255 after the rescue
  Continues,     // nothing happens; the next "q" quits with the rescue
  ItsHandler,    // the handler found at start ends it, after the rescue
};

struct SignalCase {
  const char* Name;
  int Signal;
  Start At;
  Outcome Then;
};

const SignalCase SignalCases[] = {
    {"SIGTERM", SIGTERM, Start::Default, Outcome::EndsBySignal},
    {"SIGHUP", SIGHUP, Start::Default, Outcome::EndsBySignal},
    {"SIGQUIT", SIGQUIT, Start::Default, Outcome::EndsBySignal},
    {"SIGUSR1", SIGUSR1, Start::Default, Outcome::EndsBySignal},
    {"SIGUSR2", SIGUSR2, Start::Default, Outcome::EndsBySignal},
    {"SIGALRM", SIGALRM, Start::Default, Outcome::EndsBySignal},
    {"SIGVTALRM", SIGVTALRM, Start::Default, Outcome::EndsBySignal},
    {"SIGPROF", SIGPROF, Start::Default, Outcome::EndsBySignal},
    {"SIGXCPU", SIGXCPU, Start::Default, Outcome::EndsBySignal},
    {"SIGPWR", SIGPWR, Start::Default, Outcome::EndsBySignal},
    {"SIGIO", SIGIO, Start::Default, Outcome::EndsBySignal},
    {"SIGSTKFLT", SIGSTKFLT, Start::Default, Outcome::EndsBySignal},
    {"SIGSYS", SIGSYS, Start::Default, Outcome::EndsBySignal},
    {"SIGTRAP", SIGTRAP, Start::Default, Outcome::EndsBySignal},
    {"SIGSEGV", SIGSEGV, Start::Default, Outcome::EndsBySignal},
    {"SIGBUS", SIGBUS, Start::Default, Outcome::EndsBySignal},
    {"SIGFPE", SIGFPE, Start::Default, Outcome::EndsBySignal},
    {"SIGILL", SIGILL, Start::Default, Outcome::EndsBySignal},
    {"SIGABRT", SIGABRT, Start::Default, Outcome::EndsBySignal},
    {"SIGRTMIN", 0, Start::Default, Outcome::EndsBySignal},   // 0: SIGRTMIN, known at run time
    {"SIGRTMAX", -1, Start::Default, Outcome::EndsBySignal},  // -1: SIGRTMAX
    {"SIGINT_is_a_break", SIGINT, Start::Default, Outcome::Break},
    {"SIGPIPE_is_ignored", SIGPIPE, Start::Default, Outcome::Continues},
    {"SIGXFSZ_is_ignored", SIGXFSZ, Start::Default, Outcome::Continues},
    {"SIGQUIT_ignored_at_start", SIGQUIT, Start::Ignored, Outcome::Continues},
    {"SIGHUP_ignored_at_start_nohup", SIGHUP, Start::Ignored, Outcome::Continues},
    {"SIGTERM_ignored_at_start_still_ends", SIGTERM, Start::Ignored, Outcome::EndsBySignal},
    {"SIGPROF_of_a_profiler_stays_its_own", SIGPROF, Start::Handled, Outcome::Continues},
    {"SIGSEGV_of_a_sanitizer_after_the_hooks", SIGSEGV, Start::Handled, Outcome::ItsHandler},
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.Name;
}

// AddressSanitizer handles these faults from before the program's start:
// its handler gets them after the end hooks, reports and exits.
bool SanitizerHandles(int signal) {
  return UnderAddressSanitizer && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE);
}

int Raised = 0;
Start RaisedAt = Start::Default;
constexpr int HandlerExit = 77;

class EndingSignalTest : public testing::TestWithParam<SignalCase> {
 protected:
  ScratchDir Dir;
  std::string MapText = MapFileText(100, 5, Rows);
  void SetUp() override {
    ResetProgram();
    WriteFileBytes("map.txt", MapText);
  }
};

// The signal comes while the editor waits for a key, with an edit unsaved.
TEST_P(EndingSignalTest, EndsAfterTheRescueOrNotAtAll) {
  const SignalCase& c = GetParam();
  Raised = c.Signal == 0 ? SIGRTMIN : c.Signal == -1 ? SIGRTMAX : c.Signal;
  RaisedAt = c.At;
  HeadlessType("\r2 ");
  HeadlessMark(1);
  HeadlessType("q");
  ChildEnd end = RunChild([] {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);  // no core files from the faults
    if (RaisedAt == Start::Ignored) std::signal(Raised, SIG_IGN);
    if (RaisedAt == Start::Handled) {
      std::signal(
          Raised, +[](int signal) {
            if (signal == SIGSEGV) _exit(HandlerExit);
          });
    }
    HeadlessOnMark = [](int) { raise(Raised); };
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  Outcome then = c.Then;
  if (then == Outcome::EndsBySignal && SanitizerHandles(Raised)) then = Outcome::ItsHandler;
  switch (then) {
    case Outcome::EndsBySignal:
      EXPECT_EQ(end.Signal, Raised);
      break;
    case Outcome::Break:
      EXPECT_EQ(end.ExitCode, 255);
      EXPECT_EQ(end.Stdout, "^C\r\n");
      break;
    case Outcome::Continues:
      EXPECT_EQ(end.Signal, 0);
      EXPECT_EQ(end.ExitCode, 0) << "the quit after the signal";
      break;
    case Outcome::ItsHandler:
      if (SanitizerHandles(Raised) && c.At == Start::Default)
        EXPECT_GT(end.ExitCode, 0) << "the sanitizer's report ends it";
      else
        EXPECT_EQ(end.ExitCode, HandlerExit);
      break;
  }
  const std::string said = "vurnmap: unsaved edits kept in map.txt.rescue\n";
  if (then == Outcome::ItsHandler)  // the handler may say more after the rescue
    EXPECT_EQ(end.Stderr.substr(0, said.size()), said);
  else
    EXPECT_EQ(end.Stderr, said);
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap());
  EXPECT_EQ(ReadFileBytes("map.txt"), MapText);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, testing::ValuesIn(SignalCases),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// A hook that a second signal meets part way is finished first, and then
// the signal ends the program: nothing of the end is lost to it.
TEST(EndHooks, ASecondSignalWaitsUntilEveryHookIsDone) {
  ScratchDir dir;
  ResetProgram();
  WriteFileBytes("map.txt", MapFileText(100, 5, Rows));
  HeadlessType("\r2 q");
  ChildEnd end = RunChild([] {
    OpenPlatform();
    // Runs first, before the rescue: a SIGTERM comes part way through.
    AtProgramEnd(+[] {
      kill(getpid(), SIGTERM);
      int fd = open("hook-done", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) close(fd);
    });
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.Signal, SIGTERM) << "the signal still ends it, once the hooks are done";
  EXPECT_TRUE(std::filesystem::exists("hook-done")) << "the hook was cut short";
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap());
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
}

// The signal comes during the end hooks that a signal started.
TEST(EndHooks, ASecondSignalDuringTheHooksOfAFirstIsHeldBackToo) {
  ScratchDir dir;
  ResetProgram();
  WriteFileBytes("map.txt", MapFileText(100, 5, Rows));
  HeadlessType("\r2 ");
  HeadlessMark(1);
  ChildEnd end = RunChild([] {
    OpenPlatform();
    AtProgramEnd(+[] {
      kill(getpid(), SIGHUP);
      int fd = open("hook-done", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) close(fd);
    });
    HeadlessOnMark = [](int) { raise(SIGTERM); };
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.Signal, SIGTERM);
  EXPECT_TRUE(std::filesystem::exists("hook-done"));
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap());
}
}  // namespace
