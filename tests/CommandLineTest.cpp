// The real program's command line, run in child processes without a
// display: options that end at once give their output and exit code, and a
// wrong command line gives one line on standard error and exit code 2
// before any window is tried (which would end with code 1 here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct ProgramRun {
  int Code;  // -1 when a signal ended it
  std::string Stdout, Stderr;
};

// Runs the program with `args`, standard input empty, no display; `env`
// holds NAME=VALUE settings, `program` another copy of the program.
ProgramRun RunProgramWith(const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {},
                          const char* program = VURN_PROGRAM) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    int nullFd = open("/dev/null", O_RDONLY);
    dup2(nullFd, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>("vurnmap")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ProgramRun run{};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.Stdout, &run.Stderr};
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, 10000) <= 0) break;  // it hangs: the test fails on the code
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, n);
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  kill(pid, SIGKILL);  // no effect once it has ended
  int status = 0;
  waitpid(pid, &status, 0);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const char TryHelp[] = "; try 'vurnmap --help'\n";

TEST(CommandLine, HelpShowsUsageAndKeysAndEndsWith0) {
  for (const char* option : {"--help", "-h", "--he"}) {
    ProgramRun run = RunProgramWith({option});
    EXPECT_EQ(run.Code, 0) << option;
    EXPECT_EQ(run.Stderr, "") << option;
    EXPECT_EQ(run.Stdout.rfind("Usage: vurnmap [OPTION]... [FILE]\n", 0), 0u) << run.Stdout;
    for (const char* part :
         {"--scale N", "--fullscreen", "--new", "--desktop", "~/.local/share/vurnmap", "--version",
          "Alt+Enter, F11", "PgDn quits", "vurnmap(6)"})
      EXPECT_NE(run.Stdout.find(part), std::string::npos) << option << " lacks " << part;
  }
}

TEST(CommandLine, VersionShowsNameAndVersionAndEndsWith0) {
  for (const char* option : {"--version", "-V"}) {
    ProgramRun run = RunProgramWith({option});
    EXPECT_EQ(run.Code, 0) << option;
    EXPECT_EQ(run.Stdout, "vurnmap (VURN map maker) " VURN_VERSION "\n") << option;
    EXPECT_EQ(run.Stderr, "") << option;
  }
}

TEST(CommandLine, HelpToAFullDiskEndsWith1AndSaysSo) {
  pid_t pid = fork();
  if (pid == 0) {
    int full = open("/dev/full", O_WRONLY);
    int nullFd = open("/dev/null", O_WRONLY);
    dup2(full, 1);
    dup2(nullFd, 2);
    execl(VURN_PROGRAM, "vurnmap", "--help", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

struct WrongCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Stderr;
};

void PrintTo(const WrongCase& c, std::ostream* os) {
  *os << c.Name;
}

const WrongCase WrongCases[] = {
    {"unknown long option", {"--bogus"}, "vurnmap: unknown option '--bogus'"},
    {"unknown long option with a value",
     {"--bogus=1", "map.txt"},
     "vurnmap: unknown option '--bogus=1'"},
    {"unknown short option", {"-x"}, "vurnmap: unknown option '-x'"},
    {"unknown short option behind a known one", {"-fx"}, "vurnmap: unknown option '-x'"},
    {"unknown option after the file",
     {"level.txt", "--bogus"},
     "vurnmap: unknown option '--bogus'"},
    {"a value for an option without one",
     {"--fullscreen=yes"},
     "vurnmap: option '--fullscreen=yes' takes no value"},
    {"scale without a number", {"--scale"}, "vurnmap: option --scale needs a number"},
    {"short scale without a number", {"-s"}, "vurnmap: option --scale needs a number"},
    {"scale 0", {"--scale", "0"}, "vurnmap: --scale takes a whole number from 1 to 16, not '0'"},
    {"scale 17", {"--scale=17"}, "vurnmap: --scale takes a whole number from 1 to 16, not '17'"},
    {"scale with letters",
     {"-s", "2x"},
     "vurnmap: --scale takes a whole number from 1 to 16, not '2x'"},
    {"empty scale", {"--scale="}, "vurnmap: --scale takes a whole number from 1 to 16, not ''"},
    {"two files", {"a.txt", "b.txt"}, "vurnmap: one file at most, and 'b.txt' is a second"},
    {"a value for --desktop", {"--desktop=yes"}, "vurnmap: option '--desktop=yes' takes no value"},
    {"a value for --new", {"--new=x.txt"}, "vurnmap: option '--new=x.txt' takes no value"},
    {"a new map with an empty name",
     {"--new", ""},
     "vurnmap: --new needs a file name, not an empty one"},
};

class WrongCommandLine : public ::testing::TestWithParam<WrongCase> {};

TEST_P(WrongCommandLine, OneLineOnStandardErrorExit2NoWindow) {
  const WrongCase& c = GetParam();
  ScratchDir dir;  // a map.txt there would change nothing, none is read
  ProgramRun run = RunProgramWith(c.Args);
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Stderr, c.Stderr + TryHelp);
  EXPECT_EQ(run.Stdout, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongCommandLine, ::testing::ValuesIn(WrongCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST(CommandLine, AFileMayBeAnyPathTheSystemTakesAndNoLonger) {
  // Past what the system takes as a path, the name would open some other
  // file, so it is refused before the window opens.
  std::string name(4090, 'd'), fitting(200, 'l');
  name += "/level.txt";
  fitting += ".txt";
  ProgramRun run = RunProgramWith({name});
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Stderr, "vurnmap: " + name + ": the name is longer than 4095 characters\n");
  EXPECT_EQ(run.Stdout, "");
  // A long path is fine: the program goes on to open its window, which
  // fails here without a display.
  for (const std::string& args : {fitting, std::string(79, 'n')}) {
    ProgramRun fits = RunProgramWith({args});
    EXPECT_EQ(fits.Code, 1);
    EXPECT_EQ(fits.Stderr.rfind("vurnmap: cannot open a window: ", 0), 0u) << fits.Stderr;
  }
}

// The mode for the desktop without FILE: the level folder is made and
// given the sample installed beside the program, before the window opens
// (which fails here without a display).
TEST(CommandLine, DesktopModeMakesTheLevelFolderWithTheSample) {
  ScratchDir dir;
  std::filesystem::create_directories("usr/bin");
  std::filesystem::create_directories("usr/share/vurnmap");
  std::filesystem::copy_file(VURN_PROGRAM, "usr/bin/vurnmap");
  std::filesystem::permissions("usr/bin/vurnmap", std::filesystem::perms::owner_all);
  std::string sample = ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
  WriteFileBytes("usr/share/vurnmap/map.txt", sample);
  std::string program = dir.Path + "/usr/bin/vurnmap";
  std::vector<std::string> env = {"XDG_DATA_HOME=" + dir.Path + "/data", "HOME=/nonexistent"};
  ProgramRun run = RunProgramWith({"--desktop"}, env, program.c_str());
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Stderr.rfind("vurnmap: cannot open a window: ", 0), 0u) << run.Stderr;
  EXPECT_EQ(ReadFileBytes("data/vurnmap/map.txt"), sample);
  // A level there is the designer's: never replaced by the sample.
  WriteFileBytes("data/vurnmap/map.txt", "mine");
  EXPECT_EQ(RunProgramWith({"--desktop"}, env, program.c_str()).Code, 1);
  EXPECT_EQ(ReadFileBytes("data/vurnmap/map.txt"), "mine");
  // A file named goes as ever, and no folder is made for it.
  std::filesystem::remove_all("data");
  EXPECT_EQ(RunProgramWith({"--desktop", "level.txt"}, env, program.c_str()).Code, 1);
  EXPECT_FALSE(std::filesystem::exists("data"));
}

TEST(CommandLine, AFileAfterTheEndOfOptionsMayStartWithAMinus) {
  ProgramRun run = RunProgramWith({"--", "--help"});
  EXPECT_EQ(run.Code, 1) << "the file --help is taken, and the window then cannot open";
  EXPECT_EQ(run.Stdout, "");
}

}  // namespace
