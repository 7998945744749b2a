// The rescue copy: every end of the program with unsaved edits keeps them
// in "<name>.rescue", with the same output and exit code as ever; and the
// cause of each error stop in words on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
const std::vector<std::string> Rows = {"S", "", "   .."};

// The map file after painting cell (31, 20), where the cursor starts, with
// `code`; the second number as the map's file has it (5), as the rescue
// copy keeps it.
std::string PaintedMap(int minScore, char code = '#') {
  std::vector<std::string> rows = Rows;
  rows.resize(21);
  rows[20] = std::string(31, ' ') + code;
  return MapFileText(minScore, 5, rows);
}

std::set<std::string> FilesHere() {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename());
  return names;
}

// The whole program in a child on the headless twin with the keys queued;
// `signal`, if not 0, is raised once the keys have run out, as if it came
// while the program waits for a key.
ChildEnd RunEditor(int signal = 0) {
  static int Raised;
  Raised = signal;
  return RunChild([] {
    OpenPlatform();
    int code = HeadlessRun(+[] { ProgramMain(); });
    if (code == HeadlessKeysRanOut && Raised) raise(Raised);
    _exit(code & 0xFF);
  });
}

class RescueTest : public testing::Test {
 protected:
  ScratchDir Dir;
  std::string MapText = MapFileText(100, 5, Rows);
  void SetUp() override {
    ResetProgram();
    WriteFileBytes("map.txt", MapText);
  }
};

struct EndCase {
  const char* Name;
  std::vector<int> Keys;    // after Enter at the banner
  int Signal;               // raised when the keys have run out, or 0
  int Code;                 // the exit code (when no signal ends it)
  const char* Stdout;       // a pattern
  const char* Cause;        // the stop's line on standard error before the rescue's, or ""
  int RescuedScore;         // the minimal score in the rescue copy
  bool BeforeLoad = false;  // the rescue came before a load, and its line before the cause
};

std::vector<int> Keys(std::string_view text) {
  return {text.begin(), text.end()};
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<int> Paint = Keys("2 ");
const char Stop002[] = "Runtime error 002 at 1A2C:0046\\.\r\n";
const char Stop003[] = "Runtime error 003 at 1A2C:0046\\.\r\n";
const char Stop106[] = "Runtime error 106 at 1E82:00D9\\.\r\n";

const EndCase EndCases[] = {
    {"quit_key_q", Paint + Keys("q"), 0, 0, "", "", 100},
    {"quit_key_Q", Paint + Keys("Q"), 0, 0, "", "", 100},
    {"PgDn_quits", Paint + std::vector<int>{0, 81}, 0, 0, "", "", 100},
    {"Alt_F10_quits", Paint + std::vector<int>{0, 113}, 0, 0, "", "", 100},
    {"missing_file_at_the_open_prompt", Paint + Keys("omissing.txt\r"), 0, 2, Stop002,
     "vurnmap: missing.txt: No such file or directory\n", 100, true},
    {"missing_folder_at_the_open_prompt", Paint + Keys("onodir/x.txt\r"), 0, 3, Stop003,
     "vurnmap: nodir/x.txt: No such file or directory\n", 100, true},
    {"reload_over_edits", Paint + Keys("rq"), 0, 0, "", "", 100, true},
    {"open_over_edits", Paint + Keys("omap.txt\rq"), 0, 0, "", "", 100, true},

    {"bad_number_at_the_first_save_prompt", Paint + Keys("s12o\r"), 0, 106, Stop106,
     "vurnmap: \"12o\" is not a number\n", 100},
    {"bad_number_at_the_second_save_prompt", Paint + Keys("s7\r  -x1 5\r"), 0, 106, Stop106,
     "vurnmap: \"-x1\" is not a number\n", 7},
    {"break_in_the_key_loop", Paint + std::vector<int>{ScriptIdle, ScriptBreak}, 0, 255, "\\^C\r\n",
     "", 100},
    {"break_at_a_save_prompt", Paint + Keys("s") + std::vector<int>{ScriptIdle, ScriptBreak}, 0,
     255, "\\^C\r\n", "", 100},
    {"SIGTERM", Paint, SIGTERM, 0, "", "", 100},
    {"SIGHUP", Paint, SIGHUP, 0, "", "", 100},
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.Name;
}

class EndTest : public RescueTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, KeepsTheEditsAndEndsAsEver) {
  const EndCase& c = GetParam();
  HeadlessKeys({13});
  for (int k : c.Keys) HeadlessKeys({k});
  ChildEnd end = RunEditor(c.Signal);
  if (c.Signal) {
    EXPECT_EQ(end.Signal, c.Signal) << "the program should end by the signal itself";
  } else {
    EXPECT_EQ(end.Signal, 0);
    EXPECT_EQ(end.ExitCode, c.Code);
  }
  EXPECT_TRUE(std::regex_match(end.Stdout, std::regex(c.Stdout))) << end.Stdout;
  // Said once: a stop right after a load's rescue has nothing more to keep.
  const std::string kept = "vurnmap: unsaved edits kept in map.txt.rescue\n";
  EXPECT_EQ(end.Stderr, c.BeforeLoad ? kept + c.Cause : c.Cause + kept);
  EXPECT_EQ(ReadFileBytes("map.txt"), MapText) << "the map file is never touched";
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(c.RescuedScore));
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"map.txt", "map.txt.rescue"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, EndTest, testing::ValuesIn(EndCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// Ends without unsaved edits leave no rescue copy and say nothing more.
struct CleanCase {
  const char* Name;
  const char* Typed;  // after Enter at the banner
  int Code;
};

const CleanCase CleanCases[] = {
    {"quit_without_edits", "q", 0},
    {"paint_that_stores_the_same_code", "1 q", 0},  // brush 1 is clear, the cell is clear
    {"edits_saved_under_the_same_name", "2 s100\r5\rmap.txt\rq", 0},
    {"edits_then_a_stop_once_saved", "2 s100\r5\rmap.txt\romissing.txt\r", 2},
};

void PrintTo(const CleanCase& c, std::ostream* out) {
  *out << c.Name;
}

class CleanEndTest : public RescueTest, public testing::WithParamInterface<CleanCase> {};

TEST_P(CleanEndTest, LeavesNoRescueCopy) {
  const CleanCase& c = GetParam();
  HeadlessType(std::string("\r") + c.Typed);
  ChildEnd end = RunEditor();
  EXPECT_EQ(end.ExitCode, c.Code) << end.Stdout;
  EXPECT_EQ(end.Stderr.find("rescue"), std::string::npos) << end.Stderr;
  EXPECT_EQ(FilesHere(), std::set<std::string>{"map.txt"});
}

INSTANTIATE_TEST_SUITE_P(Ends, CleanEndTest, testing::ValuesIn(CleanCases),
                         [](const testing::TestParamInfo<CleanCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(RescueTest, GoesBesideTheFileTheMapLastCameFromOrWentTo) {
  std::filesystem::create_directory("levels");
  // Saved as levels/two.txt, edited again, then a mistyped name at the open prompt.
  HeadlessType("\r2 s100\r5\rlevels/two.txt\r3 onone.txt\r");  // 3: the exit brush
  ChildEnd end = RunEditor();
  EXPECT_EQ(end.ExitCode, 2);
  EXPECT_EQ(end.Stderr,
            "vurnmap: unsaved edits kept in levels/two.txt.rescue\n"
            "vurnmap: none.txt: No such file or directory\n");
  EXPECT_EQ(ReadFileBytes("levels/two.txt.rescue"), PaintedMap(100, 'X'));
  EXPECT_EQ(ReadFileBytes("levels/two.txt"), [] {
    std::string saved = PaintedMap(100);
    return saved.replace(0, 5, "100 5");
  }());
  EXPECT_FALSE(std::filesystem::exists("none.txt.rescue"));
}

TEST_F(RescueTest, AMapFromStandardInputIsKeptInStdinRescue) {
  WriteFileBytes("piped.txt", MapText);
  HeadlessType("\ro\r2 q");
  ChildEnd end = RunChild([] {
    int fd = open("piped.txt", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    if (fd != STDIN_FILENO) close(fd);
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in stdin.rescue\n");
  // The open put the cursor on the start cell, which the paint replaced;
  // the second number is the piped map's.
  EXPECT_EQ(ReadFileBytes("stdin.rescue"), MapFileText(100, 5, {"#", "", "   .."}));
}

TEST_F(RescueTest, NeverWritesThroughALinkAtTheRescueName) {
  symlink("map.txt", "map.txt.rescue");
  HeadlessType("\r2 q");
  ChildEnd end = RunEditor();
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue.1\n");
  EXPECT_EQ(ReadFileBytes("map.txt"), MapText);
  struct stat st;
  ASSERT_EQ(lstat("map.txt.rescue", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays as it was";
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.1"), PaintedMap(100));
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"map.txt", "map.txt.rescue", "map.txt.rescue.1"}));
}

TEST_F(RescueTest, AFailedRescueIsSaidAndChangesNothingElse) {
  HeadlessType("\r2 omissing.txt\r");
  ChildEnd end = RunChild([] {
    rlimit none{0, 0};  // no file may grow: the copy's write fails
    setrlimit(RLIMIT_FSIZE, &none);
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.ExitCode, 2);
  EXPECT_TRUE(std::regex_match(end.Stdout, std::regex(Stop002))) << end.Stdout;
  // Tried before the open's load, and not again at the stop that follows.
  EXPECT_EQ(end.Stderr,
            "vurnmap: unsaved edits could not be kept in map.txt.rescue: File too large\n"
            "vurnmap: missing.txt: No such file or directory\n");
  EXPECT_EQ(ReadFileBytes("map.txt"), MapText);
  EXPECT_EQ(FilesHere(), std::set<std::string>{"map.txt"}) << "nothing is left behind";
}

TEST_F(RescueTest, NeverReplacesAnEarlierRescueAndNamesTheOneItWrote) {
  WriteFileBytes("map.txt.rescue", "the first rescue");
  chmod("map.txt.rescue", 0444);
  WriteFileBytes("map.txt.rescue.1", "the second rescue");
  HeadlessType("\r2 q");
  ChildEnd end = RunEditor();
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue.2\n");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), "the first rescue");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.1"), "the second rescue");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.2"), PaintedMap(100));
  // A second editor's end keeps this one too.
  ResetProgram();
  HeadlessType("\r3 q");
  end = RunEditor();
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue.3\n");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.2"), PaintedMap(100));
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.3"), PaintedMap(100, 'X'));
}

// The copy is never open to more people than the map: the map's mode and
// owner where they can be kept, fewer permissions where they cannot.
struct ModeCase {
  const char* Name;
  bool AsNobody;
  uid_t MapUid;
  gid_t MapGid;
  mode_t MapMode;
  uid_t Uid;  // what the rescue must have
  gid_t Gid;
  mode_t Mode;
};

constexpr uid_t Me = uid_t(-2);  // the user running the tests, and its group

const ModeCase ModeCases[] = {
    {"a_private_map", false, Me, Me, 0600, Me, Me, 0600},
    {"a_map_for_the_group", false, Me, Me, 0660, Me, Me, 0660},
    {"an_executable_map_gives_no_executable_copy", false, Me, Me, 0755, Me, Me, 0644},
    {"another_users_map_saved_by_root", false, NobodyId, NobodyId, 0640, NobodyId, NobodyId, 0640},
    {"a_group_the_user_is_not_in", true, NobodyId, 0, 0664, NobodyId, NobodyId, 0604},
};

void PrintTo(const ModeCase& c, std::ostream* out) {
  *out << c.Name;
}

class RescueModeTest : public RescueTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(RescueModeTest, HasTheMapsModeAndOwnerNeverWider) {
  const ModeCase& c = GetParam();
  auto uid = [](uid_t id) { return id == Me ? geteuid() : id; };
  auto gid = [](gid_t id) { return id == Me ? getegid() : id; };
  if ((c.AsNobody || c.MapUid != Me) && geteuid() != 0)
    GTEST_SKIP() << "giving the map another owner needs root";
  chmod(".", 0777);
  ASSERT_EQ(chown("map.txt", uid(c.MapUid), gid(c.MapGid)), 0);
  ASSERT_EQ(chmod("map.txt", c.MapMode), 0);
  static bool AsNobody;
  AsNobody = c.AsNobody;
  HeadlessType("\r2 q");
  ChildEnd end = RunChild([] {
    if (AsNobody && !BecomeNobody()) _exit(77);
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  ASSERT_NE(end.ExitCode, 77) << "cannot become the user nobody";
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
  struct stat st;
  ASSERT_EQ(stat("map.txt.rescue", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, c.Mode);
  EXPECT_EQ(st.st_uid, uid(c.Uid));
  EXPECT_EQ(st.st_gid, gid(c.Gid));
}

INSTANTIATE_TEST_SUITE_P(Ends, RescueModeTest, testing::ValuesIn(ModeCases),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// The names under which the standard input comes: the copy goes to
// stdin.rescue in the working folder, never beside the name in /dev.
class StandardInputNameTest : public RescueTest, public testing::WithParamInterface<const char*> {};

TEST_P(StandardInputNameTest, IsKeptInStdinRescue) {
  static std::string Name;
  Name = GetParam();
  HeadlessType("\ro" + Name + "\r2 q");
  ChildEnd end = RunChild([] {
    int fd = open("map.txt", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    dup2(fd, 5);
    if (fd != STDIN_FILENO && fd != 5) close(fd);  // 5 may be the one it got
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.ExitCode, 0) << end.Stdout;
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in stdin.rescue\n");
  // The second number as the map read has it.
  EXPECT_EQ(ReadFileBytes("stdin.rescue"), MapFileText(100, 5, {"#", "", "   .."}));
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"map.txt", "stdin.rescue"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, StandardInputNameTest,
                         testing::Values("/dev/stdin", "/dev/fd/5", "/proc/self/fd/5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return TestCaseName(info.param);
                         });

TEST_F(RescueTest, ABreakPartWayThroughALoadKeepsTheEditsNotTheHalfReadMap) {
  mkfifo("slow", 0600);
  HeadlessType("\r2 oslow\r");
  ChildEnd end = RunChild(
      [] {
        OpenPlatform();
        _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
      },
      [](pid_t pid) {
        int fd = -1;
        for (int i = 0; i < 1000 && fd < 0; ++i) {  // until the program opens it
          fd = open("slow", O_WRONLY | O_NONBLOCK);
          if (fd < 0) usleep(5000);
        }
        ASSERT_GE(fd, 0) << "the program never opened the FIFO";
        // Half a map of blocks: the first line and 20 rows.
        std::string half = MapFileText(9, 9, {}, '#').substr(0, 5 + 66 * 20);
        ASSERT_EQ(write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
        usleep(200000);  // read while the rest is awaited
        kill(pid, SIGINT);
        usleep(50000);
        close(fd);
      });
  EXPECT_EQ(end.ExitCode, 255);
  EXPECT_EQ(end.Stdout, "^C\r\n");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100));
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
}

// The cause of each stop, in words, beside the unchanged message.
struct CauseCase {
  const char* Name;
  void (*Prepare)();
  const char* Typed;
  int Code;
  const char* Stderr;
};

const CauseCase CauseCases[] = {
    {"no_map_in_the_folder", [] { std::filesystem::remove("map.txt"); }, "\r", 2,
     "vurnmap: map.txt: No such file or directory\n"},
    {"map_that_is_a_folder",
     [] {
       std::filesystem::remove("map.txt");
       std::filesystem::create_directory("map.txt");
     },
     "\r", 5, "vurnmap: map.txt: Is a directory\n"},
    {"first_number_of_the_map_no_numeral", [] { WriteFileBytes("map.txt", "12x 5\r\n"); }, "\r",
     106, "vurnmap: map.txt: \"12x\" is not a number\n"},
    {"bytes_no_terminal_shows_in_a_number",
     [] { WriteFileBytes("map.txt", "  1\"\xff\\\x7f 5\r\n"); }, "\r", 106,
     "vurnmap: map.txt: \"1\\x22\\xFF\\x5C\\x7F\" is not a number\n"},
    {"typed_letters", [] {}, "\rsabc def\r", 106, "vurnmap: \"abc\" is not a number\n"},
    {"typed_word_longer_than_32", [] {}, "\rs1234567890123456789012345678901234567890\r", 106,
     "vurnmap: \"12345678901234567890123456789012\" is not a number\n"},
    {"save_into_a_missing_folder", [] {}, "\rs1\r2\rnodir/x.txt\r", 3,
     "vurnmap: nodir/x.txt: No such file or directory\n"},
    {"save_over_a_read_only_file",
     [] {
       WriteFileBytes("ro.txt", "earlier");
       chmod("ro.txt", 0444);
     },
     "\rs1\r2\rro.txt\r", 5, "vurnmap: ro.txt: the file is read-only\n"},
    {"save_over_a_folder", [] { std::filesystem::create_directory("adir"); }, "\rs1\r2\radir\r", 5,
     "vurnmap: adir: Is a directory\n"},
    {"save_to_a_full_device", [] {}, "\rs1\r2\r/dev/full\r", 101,
     "vurnmap: /dev/full: No space left on device\n"},
};

void PrintTo(const CauseCase& c, std::ostream* out) {
  *out << c.Name;
}

class CauseTest : public RescueTest, public testing::WithParamInterface<CauseCase> {};

TEST_P(CauseTest, OneLineOnStandardErrorBesideTheMessage) {
  const CauseCase& c = GetParam();
  c.Prepare();
  HeadlessType(c.Typed);
  ChildEnd end = RunEditor();
  EXPECT_EQ(end.ExitCode, c.Code);
  char message[64];
  std::snprintf(message, sizeof message, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n",
                c.Code);
  EXPECT_TRUE(std::regex_match(end.Stdout, std::regex(message))) << end.Stdout;
  EXPECT_EQ(end.Stderr, c.Stderr);
}

INSTANTIATE_TEST_SUITE_P(Stops, CauseTest, testing::ValuesIn(CauseCases),
                         [](const testing::TestParamInfo<CauseCase>& info) {
                           return TestCaseName(info.param.Name);
                         });
}  // namespace
