// Recovery copies: written a second after the first change that is not in
// them yet, private to the user, gone at every end that leaves nothing
// unsaved; copies of ended runs turned into rescues at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "keep/Keeping.h"
#include "keep/RecoveryFormat.h"
#include "map/MapModel.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

const std::vector<std::string> Rows = {"S", "", "   .."};
// A copy falls due a second after the change, and is written at the first
// wait from then on that finds no keys or marks waiting.
constexpr long JustOverASecond = 1001;

// The map with cell (31, 20), where the cursor starts, painted `code`, and
// the second number of the file (5), as copies carry it.
std::string PaintedMap(int minScore, char code = '#', int depth = 5) {
  std::vector<std::string> rows = Rows;
  rows.resize(21);
  rows[20] = std::string(31, ' ') + code;
  return MapFileText(minScore, depth, rows);
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename());
  return names;
}

// What each mark of a run saw in the state folder.
struct Seen {
  std::set<std::string> Copies;
  std::string Bytes;  // of the one copy, if there is one
};
std::vector<Seen> Marks;
std::string Folder;  // the state folder of the test

void Look(int) {
  Seen seen;
  seen.Copies = Names(Folder);
  if (seen.Copies.size() == 1) {
    std::string path = Folder + "/" + *seen.Copies.begin();
    seen.Bytes = ReadFileBytes(path);
  }
  Marks.push_back(seen);
}

// The map part of a copy: what follows its lines.
std::string MapOf(const std::string& copy) {
  std::size_t at = copy.find("\n\n");
  return at == std::string::npos ? "" : copy.substr(at + 2);
}

class RecoveryTest : public testing::Test {
 protected:
  ScratchDir Dir;
  std::string MapText = MapFileText(100, 5, Rows);
  void SetUp() override {
    ResetProgram();
    WriteFileBytes("map.txt", MapText);
    Folder = Dir.StatePath + "/vurnmap";
    Marks.clear();
    HeadlessOnMark = Look;
  }
  // The name of this process's copy of map.txt.
  std::string CopyName() const {
    std::string name = Dir.Path + "/map.txt";
    for (char& c : name)
      if (c == '/') c = '%';
    return name + "." + std::to_string(getpid()) + ".recovery";
  }
};

TEST_F(RecoveryTest, IsWrittenASecondAfterTheChangeAndNotBefore) {
  HeadlessType("\r2 ");
  HeadlessMark(1);
  HeadlessPause(999);
  HeadlessMark(2);
  HeadlessPause(2);
  HeadlessMark(3);
  HeadlessType("q");
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_EQ(Marks.size(), 3u);
  EXPECT_TRUE(Marks[0].Copies.empty());
  EXPECT_TRUE(Marks[1].Copies.empty()) << "999 ms after the change";
  // Mark 3 comes 1001 ms after it.
  ASSERT_EQ(Marks[2].Copies, std::set<std::string>{CopyName()});
  EXPECT_EQ(MapOf(Marks[2].Bytes), PaintedMap(100));
  std::string head = "VURN map maker recovery copy\nprocess " + std::to_string(getpid()) + " ";
  EXPECT_EQ(Marks[2].Bytes.substr(0, head.size()), head);
  EXPECT_NE(Marks[2].Bytes.find("\nrescue " + Dir.Path + "/map.txt\n\n"), std::string::npos);
  // The quit kept the edits in a rescue, and the copy went.
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100));
  EXPECT_TRUE(Names(Folder).empty());
}

TEST_F(RecoveryTest, IsPrivateToTheUser) {
  HeadlessType("\r2 ");
  HeadlessPause(JustOverASecond);
  HeadlessMark(1);
  HeadlessType("q");
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_EQ(Marks.size(), 1u);
  ASSERT_EQ(Marks[0].Copies.size(), 1u);
  struct stat st;
  ASSERT_EQ(stat(Folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(stat(Dir.StatePath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u) << "a missing folder on the way is made private too";
}

TEST_F(RecoveryTest, AWideStateFolderIsMadePrivateAndCopiesAre0600) {
  fs::create_directories(Folder);
  chmod(Folder.c_str(), 0755);
  HeadlessType("\r2 ");
  HeadlessPause(JustOverASecond);
  HeadlessMark(1);
  HeadlessType("q");
  EXPECT_EQ(RunProgram(), 0);
  struct stat st;
  ASSERT_EQ(stat(Folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(RecoveryTest, CopiesAre0600WhateverTheUmask) {
  mode_t mask = umask(0);
  HeadlessType("\r2 ");
  HeadlessPause(JustOverASecond);
  HeadlessType("3");  // a brush: no change; the copy is read at the next mark
  HeadlessMark(1);
  int code = RunProgram();
  umask(mask);
  EXPECT_EQ(code, HeadlessKeysRanOut);
  ASSERT_EQ(Names(Folder).size(), 1u);
  struct stat st;
  ASSERT_EQ(stat((Folder + "/" + CopyName()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Continuous painting for three seconds, a cell every 300 ms: each change
// older than a second is in the copy at every moment, and it is written
// about once a second, not at every cell.
TEST_F(RecoveryTest, AStrokeOfContinuousPaintingIsWrittenOnceASecond) {
  HeadlessType("\r2z");  // paints (31, 20)
  for (int i = 0; i < 10; ++i) {
    HeadlessMark(i);
    HeadlessPause(300);
    HeadlessKeys({0, 77});  // Right: paints the next cell
  }
  HeadlessMark(10);
  HeadlessType("xq");
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_EQ(Marks.size(), 11u);
  std::set<std::string> writes;  // each write holds cells that the one before did not
  for (std::size_t i = 0; i < Marks.size(); ++i) {
    // At mark i the cells up to column 31 + i are painted, at 300 ms a cell;
    // those painted a second or more before (up to 31 + i - 4) are in the copy.
    int olderThanASecond = static_cast<int>(i) - 4;
    if (olderThanASecond < 0) continue;
    ASSERT_EQ(Marks[i].Copies.size(), 1u) << "mark " << i;
    std::string row = MapOf(Marks[i].Bytes).substr(7 + 66 * 20, 64);
    for (int x = 31; x <= 31 + olderThanASecond; ++x) EXPECT_EQ(row[x], '#') << x << " at " << i;
    writes.insert(Marks[i].Bytes);
  }
  EXPECT_LE(writes.size(), 3u) << "2.4 s of painting after the first second";
  EXPECT_GE(writes.size(), 2u);
}

// The save dialog waits for typed lines as the key loop waits for keys.
TEST_F(RecoveryTest, IsWrittenWhileADialogWaitsForALine) {
  HeadlessType("\r2 s12");
  HeadlessPause(JustOverASecond);
  HeadlessMark(1);
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  ASSERT_EQ(Marks.size(), 1u);
  ASSERT_EQ(Marks[0].Copies, std::set<std::string>{CopyName()});
  EXPECT_EQ(MapOf(Marks[0].Bytes), PaintedMap(100));
}

struct GoneCase {
  const char* Name;
  const char* Typed;  // after the paint and the pause
  int Code;
};

const GoneCase GoneCases[] = {
    {"saved", "s100\r5\rmap.txt\r", HeadlessKeysRanOut},
    {"saved_under_another_name", "s100\r5\rother.txt\r", HeadlessKeysRanOut},
    {"reloaded", "r", HeadlessKeysRanOut},
    {"painted_back", "1 ", HeadlessKeysRanOut},
    {"undone", "\x1a", HeadlessKeysRanOut},
    {"quit_with_a_rescue", "q", 0},
    {"an_error_stop_with_a_rescue", "omissing.txt\r", 2},
};

void PrintTo(const GoneCase& c, std::ostream* out) {
  *out << c.Name;
}

class GoneTest : public RecoveryTest, public testing::WithParamInterface<GoneCase> {};

// The copy goes as soon as nothing is unsaved, or the edits are in a rescue.
TEST_P(GoneTest, TheCopyGoes) {
  HeadlessType("\r2 ");
  HeadlessPause(JustOverASecond);
  HeadlessMark(1);
  HeadlessType(GetParam().Typed);
  EXPECT_EQ(RunProgram(), GetParam().Code);
  ASSERT_EQ(Marks.size(), 1u);
  EXPECT_EQ(Marks[0].Copies.size(), 1u);
  EXPECT_TRUE(Names(Folder).empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, GoneTest, testing::ValuesIn(GoneCases),
                         [](const testing::TestParamInfo<GoneCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(RecoveryTest, FollowsTheMapToTheNameItIsSavedUnder) {
  HeadlessType("\r2 s100\r5\rlevel.txt\r3 ");
  HeadlessPause(JustOverASecond);
  HeadlessMark(1);
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  ASSERT_EQ(Marks.size(), 1u);
  std::string name = Dir.Path + "/level.txt";
  for (char& c : name)
    if (c == '/') c = '%';
  EXPECT_EQ(Marks[0].Copies,
            std::set<std::string>{name + "." + std::to_string(getpid()) + ".recovery"});
  EXPECT_NE(Marks[0].Bytes.find("\nrescue " + Dir.Path + "/level.txt\n"), std::string::npos);
}

// ---- Copies left by runs that ended without a word (SIGKILL, a crash) ----

// A copy as the program writes it, for process `pid`.
std::string LeftCopy(long pid, const std::string& rescueBase, const std::string& map,
                     const std::string& start = "0", const std::string& boot = "-") {
  return "VURN map maker recovery copy\nprocess " + std::to_string(pid) + " " + start + " " + boot +
         "\nrescue " + rescueBase + "\n\n" + map;
}

// A process number that has just ended.
pid_t EndedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

std::string ProcessStart(pid_t pid) {
  std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  std::size_t at = stat.rfind(')');
  std::istringstream fields(stat.substr(at + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

void Plant(const std::string& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  WriteFileBytes(folder + "/" + name, bytes);
}

TEST_F(RecoveryTest, ACopyOfAnEndedRunBecomesARescueAtTheNextStart) {
  pid_t ended = EndedProcess();
  Plant(Folder, "x." + std::to_string(ended) + ".recovery",
        LeftCopy(ended, Dir.Path + "/map.txt", PaintedMap(7)));
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(7));
  EXPECT_EQ(std::string(HeadlessStderr, HeadlessStderrLength),
            "vurnmap: unsaved edits of an ended run kept in " + Dir.Path + "/map.txt.rescue\n");
  EXPECT_TRUE(Names(Folder).empty());
  EXPECT_EQ(ReadFileBytes("map.txt"), MapText);
}

// Started from the desktop, where no one reads standard error, the start
// says it on the text screen too, until a key, which goes no further.
TEST_F(RecoveryTest, FromTheDesktopTheRescueOfAnEndedRunShowsUntilAKey) {
  pid_t ended = EndedProcess();
  Plant(Folder, "x." + std::to_string(ended) + ".recovery",
        LeftCopy(ended, Dir.Path + "/map.txt", PaintedMap(7)));
  HeadlessWindow.ShowStops = true;
  static std::string Shown;
  HeadlessOnMark = [](int) { Shown = ScreenRow(1) + ScreenRow(2) + ScreenRow(3); };
  HeadlessMark(1);  // while the note waits for its key
  HeadlessKeys({'x', ScriptIdle});
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  std::string said =
      "vurnmap: unsaved edits of an ended run kept in " + Dir.Path + "/map.txt.rescue";
  EXPECT_EQ(Shown.substr(0, said.size()), said);
  EXPECT_EQ(ScreenRow(3), "") << "the key that ended the note is not typed at the banner";
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(7));
}

TEST_F(RecoveryTest, ARescueOfAnEndedRunTakesTheNextFreeName) {
  WriteFileBytes("map.txt.rescue", "earlier");
  pid_t ended = EndedProcess();
  Plant(Folder, "x." + std::to_string(ended) + ".recovery",
        LeftCopy(ended, Dir.Path + "/map.txt", PaintedMap(7)));
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), "earlier");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.1"), PaintedMap(7));
}

TEST_F(RecoveryTest, ACopyOfARunOnAnotherMapIsRescuedBesideThatMap) {
  fs::create_directory("levels");
  pid_t ended = EndedProcess();
  Plant(Folder, "y." + std::to_string(ended) + ".recovery",
        LeftCopy(ended, Dir.Path + "/levels/two.txt", PaintedMap(9)));
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFileBytes("levels/two.txt.rescue"), PaintedMap(9));
}

TEST_F(RecoveryTest, ACopyWhoseProcessStillRunsIsLeftAlone) {
  pid_t parent = getppid();
  std::string boot = ReadFileBytes("/proc/sys/kernel/random/boot_id");
  boot = boot.substr(0, boot.find('\n'));
  std::string copy =
      LeftCopy(parent, Dir.Path + "/map.txt", PaintedMap(7), ProcessStart(parent), boot);
  Plant(Folder, "z." + std::to_string(parent) + ".recovery", copy);
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_FALSE(fs::exists("map.txt.rescue"));
  EXPECT_EQ(ReadFileBytes(Folder + "/z." + std::to_string(parent) + ".recovery"), copy);
  EXPECT_EQ(HeadlessStderrLength, 0u);
}

TEST_F(RecoveryTest, ARunningProcessNumberOfAnotherStartOrBootIsAnEndedRun) {
  pid_t parent = getppid();
  Plant(Folder, "a.recovery",
        LeftCopy(parent, Dir.Path + "/a.txt", PaintedMap(1), "1", "another-boot"));
  Plant(Folder, "b.recovery", LeftCopy(parent, Dir.Path + "/b.txt", PaintedMap(2), "1"));
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFileBytes("a.txt.rescue"), PaintedMap(1));
  EXPECT_EQ(ReadFileBytes("b.txt.rescue"), PaintedMap(2));
}

TEST_F(RecoveryTest, FilesOfNoRecoveryCopyAreLeftAlone) {
  Plant(Folder, "notes.recovery", "VURN map maker recovery copy\nsomething else\n");
  Plant(Folder, "other.txt", "x");
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Names(Folder), (std::set<std::string>{"notes.recovery", "other.txt"}));
  EXPECT_EQ(HeadlessStderrLength, 0u);
}

// The map's folder cannot take the rescue: it goes to the state folder.
TEST_F(RecoveryTest, AMapFolderThatIsGoneSendsTheRescueToTheStateFolder) {
  pid_t ended = EndedProcess();
  Plant(Folder, "x.recovery", LeftCopy(ended, "/nonexistent/levels/map.txt", PaintedMap(7)));
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  std::string kept = Folder + "/%nonexistent%levels%map.txt.rescue";
  EXPECT_EQ(ReadFileBytes(kept), PaintedMap(7));
  EXPECT_EQ(std::string(HeadlessStderr, HeadlessStderrLength),
            "vurnmap: unsaved edits of an ended run could not be kept in "
            "/nonexistent/levels/map.txt.rescue: No such file or directory; kept in " +
                kept + "\n");
  EXPECT_EQ(Names(Folder), std::set<std::string>{"%nonexistent%levels%map.txt.rescue"});
}

TEST_F(RecoveryTest, AnEndWhoseFolderIsGoneKeepsTheRescueInTheStateFolder) {
  fs::create_directory("levels");
  WriteFileBytes("levels/map.txt", MapText);
  HeadlessType("\rolevels/map.txt\r");
  HeadlessKeys({0, 77});  // the open put the cursor on the start cell: off it
  HeadlessType("2 ");
  HeadlessMark(1);  // the folder is removed while the edit is unsaved
  HeadlessType("q");
  HeadlessOnMark = [](int) { fs::remove_all("levels"); };
  EXPECT_EQ(RunProgram(), 0);
  std::string name = Dir.Path + "/levels/map.txt.rescue";
  for (char& c : name)
    if (c == '/') c = '%';
  std::vector<std::string> rows = Rows;
  rows[0] = "S#";
  EXPECT_EQ(ReadFileBytes(Folder + "/" + name), MapFileText(100, 5, rows));
  EXPECT_EQ(std::string(HeadlessStderr, HeadlessStderrLength),
            "vurnmap: unsaved edits could not be kept in levels/map.txt.rescue: No such file or "
            "directory; kept in " +
                Folder + "/" + name + "\n");
}

TEST_F(RecoveryTest, WithoutAStateFolderTheEditorSaysSoOnceAndEditsAsEver) {
  WriteFileBytes("plain-file", "");
  setenv("XDG_STATE_HOME", (Dir.Path + "/plain-file").c_str(), 1);
  HeadlessType("\r2 ");
  HeadlessPause(JustOverASecond);
  HeadlessType("3 ");
  HeadlessPause(JustOverASecond);
  HeadlessType("q");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(std::string(HeadlessStderr, HeadlessStderrLength),
            "vurnmap: no recovery copies: " + Dir.Path +
                "/plain-file/vurnmap: Not a directory\n"
                "vurnmap: unsaved edits kept in map.txt.rescue\n");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100, 'X'));
}

// SIGKILL while the map holds edits a second old: the next start keeps them.
TEST_F(RecoveryTest, EditsASecondOldSurviveSigkill) {
  HeadlessType("\r2 ");
  HeadlessPause(JustOverASecond);
  HeadlessType("3");
  HeadlessKeys({0, 77, ' '});  // a change younger than a second, lost with the kill
  HeadlessMark(1);
  ChildEnd killed = RunChild([] {
    HeadlessOnMark = [](int) { kill(getpid(), SIGKILL); };
    OpenPlatform();
    HeadlessRun(+[] { ProgramMain(); });
  });
  EXPECT_EQ(killed.Signal, SIGKILL);
  EXPECT_FALSE(fs::exists("map.txt.rescue"));
  EXPECT_EQ(Names(Folder).size(), 1u);

  ResetProgram();
  HeadlessType("\rq");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100));
  EXPECT_EQ(ReadFileBytes("map.txt"), MapText);
  EXPECT_TRUE(Names(Folder).empty());
}

// The process line as a copy's reader takes it: the run's number, its start
// and its boot, a "-" for an unknown boot, anything else no copy.
struct ProcessLineCase {
  const char* Line;
  bool Read;
  long Pid;
  unsigned long long Start;
  const char* Boot;
};
const ProcessLineCase ProcessLines[] = {
    {"process 42 1234567890123 a1b2-c3", true, 42, 1234567890123ULL, "a1b2-c3"},
    {"process 42 7 -", true, 42, 7, ""},
    {"process  42\t7  boot", true, 42, 7, "boot"},
    {"process 42 7 boot trailing", true, 42, 7, "boot"},
    {"process 42 7", false, 0, 0, ""},
    {"process 42 7 ", false, 0, 0, ""},
    {"process x 7 boot", false, 0, 0, ""},
    {"process 42 y boot", false, 0, 0, ""},
    {"process 18446744073709551615 7 boot", true, LONG_MAX, 7, "boot"},
    {"process 42 7 "
     "0123456789012345678901234567890123456789012345678901234567890123456789",
     true, 42, 7, "012345678901234567890123456789012345678901234567890123456789012"},
};

TEST(RecoveryFormat, ReadsTheProcessLineOfACopy) {
  for (const ProcessLineCase& c : ProcessLines) {
    std::string copy =
        std::string("VURN map maker recovery copy\n") + c.Line + "\nrescue /levels/map.txt\n\nmap";
    RecoveryCopyRead read;
    bool ok = ParseRecoveryCopy(reinterpret_cast<const uint8_t*>(copy.data()),
                                static_cast<long>(copy.size()), read);
    EXPECT_EQ(ok, c.Read) << c.Line;
    if (!ok || !c.Read) continue;
    EXPECT_EQ(read.Run.Pid, c.Pid) << c.Line;
    EXPECT_EQ(read.Run.Start, c.Start) << c.Line;
    EXPECT_STREQ(read.Run.Boot, c.Boot) << c.Line;
    EXPECT_STREQ(read.Rescue, "/levels/map.txt") << c.Line;
    EXPECT_EQ(read.MapSize, 3) << c.Line;
  }
}

// A copy the program writes reads back as it was.
TEST(RecoveryFormat, AHeadReadsBackAsWritten) {
  RunIdentity run;
  run.Pid = 31337;
  run.Start = 987654321;
  std::strcpy(run.Boot, "f00d");
  char head[512];
  std::size_t n = FormatRecoveryHead(run, "/levels/a%b.txt", head, sizeof head);
  std::string copy(head, n);
  copy += "bytes";
  RecoveryCopyRead read;
  ASSERT_TRUE(ParseRecoveryCopy(reinterpret_cast<const uint8_t*>(copy.data()),
                                static_cast<long>(copy.size()), read));
  EXPECT_EQ(read.Run.Pid, 31337);
  EXPECT_EQ(read.Run.Start, 987654321ULL);
  EXPECT_STREQ(read.Run.Boot, "f00d");
  EXPECT_STREQ(read.Rescue, "/levels/a%b.txt");
  EXPECT_EQ(read.MapSize, 5);
}
}  // namespace
