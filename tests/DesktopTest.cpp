// Starting as a designer does from the desktop, on the headless twin: a new
// level, a stop shown on the text screen until a key, the level folder with
// its sample, a map file named by a long path, and the second number of the
// map's file kept for the rescue copy.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/LevelFolder.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FileCalls.h"
#include "pc/Surface.h"
#include "pc/System.h"
#include "pc/TextScreen.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {

// Runs the whole editor from a start file and a queue of keys, then compares the map, title,
// screen, streams and files left behind. A test first resets the program, writes its files and
// queues its keys, and then calls RunFrom. Runs whose exit code, streams, signal or working folder
// matter happen in a child process, so the test's own process is unaffected; what the child learns
// comes back through its exit code or output. The level folder tests call EnterLevelFolder
// directly, without the editor.
std::string StartFile;
MapStart StartKind = MapStart::LoadFile;

// HeadlessRun takes a plain function pointer, and a lambda that becomes one can't capture, so the
// arguments travel through the two globals. The result is the program's exit code, or
// HeadlessKeysRanOut when the script ends while the program still wants a key.
int RunFrom(const std::string& file, MapStart start = MapStart::LoadFile) {
  StartFile = file;
  StartKind = start;
  return HeadlessRun(+[] { ProgramMain(StartFile, StartKind); });
}

class DesktopTest : public testing::Test {
 protected:
  // As a member it exists before SetUp runs. Relative names in the tests resolve inside it, which
  // is why "sample.txt" and Dir.Path + "/sample.txt" are the same file.
  ScratchDir Dir;
  void SetUp() override { ResetProgram(); }
};

// ---- A new level ----

TEST_F(DesktopTest, ANewMapIsClearUnsavedAndNamedUntilTheFirstSave) {
  WriteFileBytes("level.txt", MapFileText(50, 4, {"#####"}));  // not read
  HeadlessType("\r");
  EXPECT_EQ(RunFrom("level.txt", MapStart::NewMap), HeadlessKeysRanOut);
  // The star marks unsaved edits and 31,20 is the cursor's column and row, both counted from 0.
  EXPECT_EQ(HeadlessTitle, "VURN map maker - level.txt * - 31,20");
  EXPECT_EQ(MinScore, 0);
  EXPECT_EQ(CountPoints(), 0);
  for (const auto& row : Map)
    for (CellCode cell : row) ASSERT_EQ(cell, ' ');
  // A new map counts as edited before any key paints, since no file holds it yet.
  EXPECT_TRUE(MapEdited());
  EXPECT_EQ(ReadFileBytes("level.txt"), MapFileText(50, 4, {"#####"})) << "nothing written yet";
  // The picture is the map view of an empty map, as after loading one.
  std::vector<uint8_t> shown(&HeadlessLastFrame[0][0], &HeadlessLastFrame[0][0] + 640 * 480);
  // The first picture was copied because the second run draws into the same HeadlessLastFrame.
  ResetProgram();
  WriteFileBytes("empty.txt", MapFileText(0, 0, {}));
  HeadlessType("\r");
  RunFrom("empty.txt");
  EXPECT_EQ(shown,
            std::vector<uint8_t>(&HeadlessLastFrame[0][0], &HeadlessLastFrame[0][0] + 640 * 480));
}

TEST_F(DesktopTest, ANewMapSavesUnderItsNameAndMakesNoFileOfItsOwn) {
  // Enter leaves the banner, 2 picks the brush, the blank paints, and s opens the save dialog,
  // which takes the score 7, the depth 3 and the name.
  HeadlessType("\r2 s7\r3\rnew.txt\r");
  EXPECT_EQ(RunFrom("new.txt", MapStart::NewMap), HeadlessKeysRanOut);
  EXPECT_EQ(HeadlessTitle, "VURN map maker - new.txt - 31,20");
  std::vector<std::string> rows(21);
  // The cell painted at the starting cursor, column 31 of row 20, becomes the last character of
  // the 21st row.
  rows[20] = std::string(31, ' ') + '#';
  EXPECT_EQ(ReadFileBytes("new.txt"), MapFileText(7, 3, rows));
  EXPECT_FALSE(std::filesystem::exists("new.txt.rescue"));
}

TEST_F(DesktopTest, ANewMapLeftUnsavedIsKeptBesideItsName) {
  HeadlessType("\r2 q");
  ChildEnd end = RunChild([] {
    OpenPlatform();
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // process. The mask keeps the eight bits that an exit status can carry.
    _exit(RunFrom("new.txt", MapStart::NewMap) & 0xFF);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in new.txt.rescue\n");
  std::vector<std::string> rows(21);
  rows[20] = std::string(31, ' ') + '#';
  // Both numbers are 0 because no save dialog was answered and no file was loaded.
  EXPECT_EQ(ReadFileBytes("new.txt.rescue"), MapFileText(0, 0, rows));
  EXPECT_FALSE(std::filesystem::exists("new.txt"));
}

// A new map's folder is looked at where the load would be, before any edit.
struct NewFolderCase {
  const char* Name;
  const char* File;
  // 0 means the run goes on to paint and quit, and then the test builds the expected notice from
  // File instead of using Stderr.
  int Code;
  const char* Stdout;
  const char* Stderr;
};

void PrintTo(const NewFolderCase& c, std::ostream* out) {
  *out << c.Name;
}

// Both kinds of bad folder stop with number 3; the line on standard error tells them apart by the
// system's own reason.
const NewFolderCase NewFolderCases[] = {
    {"a missing folder", "levels/level4.txt", 3, "Runtime error 003 at 1000:00A4.\r\n",
     "vurnmap: levels/level4.txt: No such file or directory\n"},
    {"a missing folder deeper down", "levels/more/level4.txt", 3,
     "Runtime error 003 at 1000:00A4.\r\n",
     "vurnmap: levels/more/level4.txt: No such file or directory\n"},
    {"a file where the folder should be", "plain.txt/level4.txt", 3,
     "Runtime error 003 at 1000:00A4.\r\n", "vurnmap: plain.txt/level4.txt: Not a directory\n"},
    {"a folder that is there", "there/level4.txt", 0, "", ""},
    {"no folder named", "level4.txt", 0, "", ""},
};

class NewMapFolder : public DesktopTest, public testing::WithParamInterface<NewFolderCase> {};

TEST_P(NewMapFolder, IsCheckedRightAfterTheWaitForEnter) {
  const NewFolderCase& c = GetParam();
  std::filesystem::create_directories("there");
  WriteFileBytes("plain.txt", "a file");
  // Static, so that the lambda for the child can use it without a capture.
  static std::string File;
  File = c.File;
  // The keys after Enter would paint and quit: a stop comes before them.
  HeadlessType("\r2 q");
  ChildEnd end = RunChild([] {
    OpenPlatform();
    int code = RunFrom(File, MapStart::NewMap);
    // A run that ended with 0 but painted nothing would otherwise look like a success, so it gets
    // the number 100.
    _exit(code == 0 && !MapEdited() ? 100 : code);
  });
  EXPECT_EQ(end.ExitCode, c.Code);
  EXPECT_EQ(end.Stdout, c.Stdout);
  if (c.Code == 0) {
    EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in " + std::string(c.File) + ".rescue\n");
  } else {
    EXPECT_EQ(end.Stderr, c.Stderr);
    // The stop came before the painting keys, so there was no edit to keep.
    EXPECT_FALSE(std::filesystem::exists(std::string(c.File) + ".rescue"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NewMapFolder, testing::ValuesIn(NewFolderCases),
                         [](const testing::TestParamInfo<NewFolderCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// ---- A stop on the text screen, in the mode for the desktop ----

struct StopCase {
  const char* Name;
  const char* Typed;  // after Enter at the banner; the stop comes at its end
  int Code;
  int Row;  // where the message shows
  const char* Message;
  const char* Cause;
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.Name;
}

const StopCase StopCases[] = {
    // Typed on row 3, Enter: the message goes where the cursor stands.
    {"no map at the start", "", 2, 4, "Runtime error 002 at 1A2C:0046.",
     "vurnmap: gone.txt: No such file or directory"},
    // The open's load runs in graphics mode: the text screen comes back clear.
    {"a missing file at the open prompt", "omissing.txt\r", 2, 1, "Runtime error 002 at 1A2C:0046.",
     "vurnmap: missing.txt: No such file or directory"},
    // In the save dialog, on the text screen, below the typed answer.
    {"a bad number at the save prompt", "s12o\r", 106, 5, "Runtime error 106 at 1E82:00D9.",
     "vurnmap: \"12o\" is not a number"},
};

class StopOnScreen : public DesktopTest, public testing::WithParamInterface<StopCase> {
 protected:
  // Call it after ResetProgram, because it sets the mode and queues the first keys. Keys that a
  // test adds afterwards come behind these.
  void Start(const StopCase& c) {
    WriteFileBytes("level.txt", MapFileText(1, 2, {"S"}));
    HeadlessWindow.ShowStops = true;
    HeadlessType(std::string("\r") + c.Typed);
  }
  std::string File(const StopCase& c) { return c.Typed[0] ? "level.txt" : "gone.txt"; }
};

TEST_P(StopOnScreen, ShowsTheMessageAndWaitsForAKey) {
  const StopCase& c = GetParam();
  Start(c);
  // Running out of keys, instead of ending with c.Code, shows that the stop is waiting.
  EXPECT_EQ(RunFrom(File(c)), HeadlessKeysRanOut) << "it should wait for a key";
  EXPECT_FALSE(GraphActive);
  EXPECT_EQ(ScreenRow(c.Row), c.Message);
  EXPECT_EQ(ScreenRow(c.Row + 1), c.Cause);
  // Both lines went to their streams as ever.
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()),
            std::string(c.Message) + "\r\n");
  // Standard error is searched for the cause, not compared as a whole.
  EXPECT_NE(std::string(HeadlessStderr, HeadlessStderrLength).find(c.Cause), std::string::npos);
}

TEST_P(StopOnScreen, AKeyOrTheCloseButtonEndsWithTheStopsNumber) {
  const StopCase& c = GetParam();
  // A break normally ends the program with 255 and prints ^C; while a stop waits it counts as the
  // awaited key.
  for (int answer : {int{'x'}, ScriptBreak}) {
    ResetProgram();
    Start(c);
    // Typed ahead before the stop, and dropped: only a key after it counts.
    HeadlessKeys({'k', ScriptIdle, answer});
    // The exit code is that of the stop, whichever answer ended the wait.
    EXPECT_EQ(RunFrom(File(c)), c.Code);
    EXPECT_EQ(ScreenRow(c.Row), c.Message);
    std::string out(HeadlessStdout.begin(), HeadlessStdout.end());
    EXPECT_EQ(out, std::string(c.Message) + "\r\n") << "no ^C after a break";
  }
}

TEST_P(StopOnScreen, OutsideTheModeTheStopEndsAtOnce) {
  const StopCase& c = GetParam();
  Start(c);
  // This has to follow Start, which turns the mode on.
  HeadlessWindow.ShowStops = false;
  EXPECT_EQ(RunFrom(File(c)), c.Code);
  EXPECT_NE(ScreenRow(c.Row), c.Message);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopOnScreen, testing::ValuesIn(StopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// ---- The level folder ----

struct Env {
  // Holds one environment variable's earlier state and puts it back in the destructor, so a test
  // can change it and return early from a failed ASSERT. Had separates a variable that was unset
  // from one that was set to nothing: the first is removed again, the second is set again.
  const char* Name;
  std::string Saved;
  bool Had;
  explicit Env(const char* name) : Name(name) {
    const char* v = std::getenv(name);
    Had = v != nullptr;
    // The value is copied because a later setenv may invalidate the pointer from getenv.
    if (v) Saved = v;
  }
  ~Env() { Had ? setenv(Name, Saved.c_str(), 1) : unsetenv(Name); }
};

TEST_F(DesktopTest, TheLevelFolderIsNamedByXdgDataHomeElseByHome) {
  // Both are saved before the first setenv, so the values restored are those the test process
  // started with.
  Env data("XDG_DATA_HOME"), home("HOME");
  char folder[PATH_MAX];
  setenv("XDG_DATA_HOME", "/data/here", 1);
  setenv("HOME", "/home/des", 1);
  ASSERT_TRUE(LevelFolderPath(folder));
  EXPECT_STREQ(folder, "/data/here/vurnmap");
  // An empty value and a relative path both count as unset, and the path falls back to HOME.
  for (const char* ignored : {"", "relative/data"}) {
    setenv("XDG_DATA_HOME", ignored, 1);
    ASSERT_TRUE(LevelFolderPath(folder)) << ignored;
    EXPECT_STREQ(folder, "/home/des/.local/share/vurnmap") << ignored;
  }
  unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(LevelFolderPath(folder));
  EXPECT_STREQ(folder, "/home/des/.local/share/vurnmap");
  // Without HOME, the home folder is the user database's.
  unsetenv("HOME");
  const passwd* user = getpwuid(geteuid());
  // The expected path below is built from this entry, so a user without an absolute home folder
  // fails here first.
  ASSERT_TRUE(user && user->pw_dir[0] == '/');
  ASSERT_TRUE(LevelFolderPath(folder));
  EXPECT_EQ(std::string(folder), std::string(user->pw_dir) + "/.local/share/vurnmap");
}

TEST_F(DesktopTest, TheSampleIsFoundBesideTheProgramAsInstalled) {
  std::filesystem::create_directories("usr/bin");
  std::filesystem::create_directories("usr/share/vurnmap");
  WriteFileBytes("usr/share/vurnmap/map.txt", "sample");
  // This program file is not created: the search works from its path, going from usr/bin to
  // usr/share/vurnmap.
  std::string program = Dir.Path + "/usr/bin/vurnmap";
  char sample[PATH_MAX];
  ASSERT_TRUE(FindSampleLevel(program.c_str(), sample));
  EXPECT_EQ(ReadFileBytes(sample), "sample");
  std::filesystem::remove("usr/share/vurnmap/map.txt");
  // A machine with the program installed may still yield a sample from there, so finding one is
  // allowed. rfind with position 0 matches at the very start, so npos means that the path lies
  // outside the scratch folder.
  if (FindSampleLevel(program.c_str(), sample)) {  // only the prefix's own install
    EXPECT_EQ(std::string(sample).rfind(Dir.Path, 0), std::string::npos) << sample;
  }
}

struct FolderCase {
  const char* Name;
  // Brings the folder into its state before the start; doing nothing leaves even its parents to be
  // made.
  void (*Prepare)(const std::string& folder);
  bool WithSample;
  MapStart Start;
  const char* MapThere;  // map.txt in the folder afterwards; nullptr for none
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.Name;
}

// The word in map.txt tells the outcomes apart: "sample" was copied in, "mine" was there before
// and must not be overwritten.
const FolderCase FolderCases[] = {
    {"first use gets the sample", [](const std::string&) {}, true, MapStart::LoadFile, "sample"},
    {"a level already there is kept",
     [](const std::string& f) {
       std::filesystem::create_directories(f);
       WriteFileBytes(f + "/map.txt", "mine");
     },
     true, MapStart::LoadFile, "mine"},
    {"no sample found starts a new level", [](const std::string&) {}, false, MapStart::NewMap,
     nullptr},
    {"a folder that is there without a map",
     [](const std::string& f) { std::filesystem::create_directories(f); }, true, MapStart::LoadFile,
     "sample"},
};

class LevelFolder : public DesktopTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(LevelFolder, IsMadeEnteredAndGivenAMap) {
  const FolderCase& c = GetParam();
  // Neither data nor deeper exists at first, so EnterLevelFolder has to make the parents as well.
  std::string folder = Dir.Path + "/data/deeper/vurnmap";
  WriteFileBytes("sample.txt", "sample");
  c.Prepare(folder);
  static std::string Folder, Sample;
  static LevelFolderStart Got;
  Folder = folder;
  Sample = c.WithSample ? Dir.Path + "/sample.txt" : "";
  // EnterLevelFolder changes the working folder, which would break the relative names of this
  // process. Got is filled in the child's memory alone, so the start kind comes back as the exit
  // code.
  ChildEnd end = RunChild([] {
    Got = EnterLevelFolder(Folder.c_str(), Sample.empty() ? nullptr : Sample.c_str());
    std::string here = std::filesystem::current_path();
    // The start kind is reported only if the working folder and the map's name are both right;
    // otherwise 100, which matches no expected kind.
    _exit(here == Folder && std::string(Got.MapFile) == "map.txt" ? static_cast<int>(Got.Start)
                                                                  : 100);
  });
  EXPECT_EQ(end.ExitCode, static_cast<int>(c.Start)) << "100: not working in the folder";
  EXPECT_EQ(end.Stderr, "");
  if (c.MapThere) {
    EXPECT_EQ(ReadFileBytes(folder + "/map.txt"), c.MapThere);
  } else {
    EXPECT_FALSE(std::filesystem::exists(folder + "/map.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelFolder, testing::ValuesIn(FolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(DesktopTest, ALevelFolderThatCannotBeMadeIsSaidAndANewMapNamedInIt) {
  // A plain file in the place of the parent makes creating the folder fail, as root too.
  WriteFileBytes("data", "a file, not a folder");
  std::string folder = Dir.Path + "/data/vurnmap";
  LevelFolderStart got{};
  ChildEnd end = RunChild([&] {
    got = EnterLevelFolder(folder.c_str(), nullptr);
    // The working folder did not change here, so the map is named by its full path, not by map.txt
    // alone.
    _exit(got.Start == MapStart::NewMap && std::string(got.MapFile) == folder + "/map.txt" ? 0 : 1);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: " + folder + ": Not a directory\n");
}

// The level folder is the user's alone: another user's folder, or a link of
// theirs at map.txt, is refused (as root too); a folder of the user's that
// others may write in is narrowed to the user.
struct OwnerCase {
  const char* Name;
  // Giving a folder or a link to another user takes root's rights; without them the case is
  // skipped.
  bool NeedsRoot;
  uid_t FolderOwner;  // -1: the test's own user
  mode_t FolderMode;
  uid_t LinkOwner;  // of a link map.txt to a private file; 0 for no link
  // The reason expected from EnterLevelFolder; nullptr means that the folder is accepted and gets
  // its sample.
  const char* Refused;
  const char* RefusedBelow;  // below the folder: "" the folder, "/map.txt" the link
  // A refused folder keeps its mode. An accepted one loses the write bits of group and others:
  // 0777 becomes 0755, 0770 becomes 0750, and 0700 has none to lose.
  mode_t ModeAfter;
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
  *out << c.Name;
}

// uid_t is unsigned, so -1 becomes its largest value; here it marks the cases that skip the chown.
constexpr uid_t Mine = static_cast<uid_t>(-1);

const OwnerCase OwnerCases[] = {
    {"another users open folder with their link", true, NobodyId, 0777, NobodyId,
     "not a folder of this user", "", 0777},
    {"another users closed folder", true, NobodyId, 0755, 0, "not a folder of this user", "", 0755},
    {"a link of another user in the users folder", true, Mine, 0755, NobodyId,
     "a link that another user made", "/map.txt", 0755},
    {"the users folder open to everyone is narrowed", false, Mine, 0777, 0, nullptr, "", 0755},
    {"the users folder open to its group is narrowed", false, Mine, 0770, 0, nullptr, "", 0750},
    {"the users private folder stays as it is", false, Mine, 0700, 0, nullptr, "", 0700},
};

class LevelFolderOwner : public DesktopTest, public testing::WithParamInterface<OwnerCase> {};

TEST_P(LevelFolderOwner, IsTheUsersAlone) {
  const OwnerCase& c = GetParam();
  if (c.NeedsRoot && geteuid() != 0) GTEST_SKIP() << "another user's files need root to make";
  std::string folder = Dir.Path + "/shared/vurnmap";
  std::filesystem::create_directories(folder);
  WriteFileBytes("private.txt", "root's own");
  WriteFileBytes("sample.txt", "sample");
  if (c.LinkOwner != 0) {
    ASSERT_EQ(symlink((Dir.Path + "/private.txt").c_str(), (folder + "/map.txt").c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away private.txt.
    ASSERT_EQ(lchown((folder + "/map.txt").c_str(), c.LinkOwner, c.LinkOwner), 0);
  }
  if (c.FolderOwner != Mine) {
    ASSERT_EQ(chown(folder.c_str(), c.FolderOwner, c.FolderOwner), 0);
  }
  // The mode given to mkdir is cut by the umask, so the exact bits are set afterwards.
  ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);
  static std::string Folder, Sample;
  static LevelFolderStart Got;
  Folder = folder;
  Sample = Dir.Path + "/sample.txt";
  ChildEnd end = RunChild([] {
    // A fixed umask keeps the modes of what the child creates independent of the shell that runs
    // the tests.
    umask(022);
    Got = EnterLevelFolder(Folder.c_str(), Sample.c_str());
    // Reason and name go out with a bar between them, so an accepted folder prints the bar alone.
    // The flush is needed because _exit does not write out stdio's buffers.
    std::fprintf(stdout, "%s|%s", Got.Refused ? Got.Refused : "", Got.RefusedName);
    std::fflush(stdout);
    _exit(static_cast<int>(Got.Start));
  });
  EXPECT_EQ(end.Stderr, "");
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, c.ModeAfter);
  // The link pointed at this file, so a copy written through it would show here.
  EXPECT_EQ(ReadFileBytes("private.txt"), "root's own");
  if (c.Refused) {
    EXPECT_EQ(end.Stdout, std::string(c.Refused) + "|" + folder + c.RefusedBelow);
  } else {
    EXPECT_EQ(end.Stdout, "|");
    EXPECT_EQ(end.ExitCode, static_cast<int>(MapStart::LoadFile));
    EXPECT_EQ(ReadFileBytes(folder + "/map.txt"), "sample");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelFolderOwner, testing::ValuesIn(OwnerCases),
                         [](const testing::TestParamInfo<OwnerCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// The sample's first copy is all or nothing: a process killed while it
// writes (a file size limit that the copy passes), or any counted call of
// the copy failing, leaves no map.txt, and the next start copies it whole.
TEST_F(DesktopTest, TheFirstCopyKilledPartWayLeavesNoMapAndTheNextStartCopiesItWhole) {
  std::string sample = ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
  // The sample has to be larger than the fixed limits below, or the copy would finish under them.
  ASSERT_GT(sample.size(), 1000u);
  WriteFileBytes("sample.txt", sample);
  static std::string Folder, Sample;
  Folder = Dir.Path + "/data/vurnmap";
  Sample = Dir.Path + "/sample.txt";
  auto start = [] {
    LevelFolderStart got = EnterLevelFolder(Folder.c_str(), Sample.c_str());
    _exit(got.Start == MapStart::LoadFile ? 0 : 1);
  };
  // The limits stop the copy before its first byte, after one, part way, and one byte short of the
  // end.
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{512}, rlim_t{sample.size() - 1}}) {
    SCOPED_TRACE(limit);
    // A map left from the round before would be kept, and no copy would be tried.
    std::filesystem::remove_all(Dir.Path + "/data");
    static rlim_t Limit;
    Limit = limit;
    ChildEnd killed = RunChild([] {
      // If the signal were inherited as ignored, the write would fail with an error instead of
      // killing the process.
      signal(SIGXFSZ, SIG_DFL);
      rlimit r{Limit, Limit};
      setrlimit(RLIMIT_FSIZE, &r);
      LevelFolderStart got = EnterLevelFolder(Folder.c_str(), Sample.c_str());
      _exit(got.Start == MapStart::LoadFile ? 0 : 1);
    });
    EXPECT_EQ(killed.Signal, SIGXFSZ) << "the copy should pass the limit";
    EXPECT_FALSE(std::filesystem::exists(Folder + "/map.txt")) << "half a map left";
    // The limit ended with the killed child. This start runs in the folder as that child left it
    // and must not stumble over any remains.
    ChildEnd next = RunChild(start);
    EXPECT_EQ(next.ExitCode, 0) << next.Stderr;
    EXPECT_EQ(ReadFileBytes(Folder + "/map.txt"), sample);
  }
}

TEST_F(DesktopTest, TheFirstCopyFailingAtAnyCallLeavesNoMapOrTheWholeSample) {
  WriteFileBytes("sample.txt", "sample");
  static std::string Folder, Sample;
  Folder = Dir.Path + "/data/vurnmap";
  Sample = Dir.Path + "/sample.txt";
  long failed = 0;
  // Each round lets one later call fail, until a round makes fewer than n calls; by then every
  // counted call of the copy has failed once.
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::filesystem::remove_all(Dir.Path + "/data");
    static long At;
    At = n;
    // Exit 10 + the start when the nth call came, the start alone when not.
    ChildEnd end = RunChild([] {
      // Set inside the child, so the planned failure does not touch the calls of the test process.
      FailFileCallAt(At, EIO);
      LevelFolderStart got = EnterLevelFolder(Folder.c_str(), Sample.c_str());
      _exit((FileCallsMade() >= At ? 10 : 0) + static_cast<int>(got.Start));
    });
    // The remainder drops the 10 that marks a reached call: 10 + the start and the start alone
    // give the same kind.
    int startKind = end.ExitCode % 10;
    if (startKind == static_cast<int>(MapStart::NewMap)) {  // the copy failed
      ++failed;
      EXPECT_EQ(end.Stderr, "vurnmap: " + Folder + "/map.txt: Input/output error\n");
      EXPECT_TRUE(std::filesystem::is_empty(Folder)) << "nothing left behind";
    } else {  // a step that has another way, or no failure at all
      EXPECT_EQ(startKind, static_cast<int>(MapStart::LoadFile));
      EXPECT_EQ(end.Stderr, "");
      EXPECT_EQ(ReadFileBytes(Folder + "/map.txt"), "sample");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder),
                              std::filesystem::directory_iterator()),
                1)
          << "map.txt alone";
    }
    // Below 10 the nth call did not come, so this was a run without a failure and there is nothing
    // further to try.
    if (end.ExitCode < 10) break;
    ASSERT_LT(n, 100) << "the copy never ends";
  }
  // A copy that bypassed the counted calls would end the loop in its first round with nothing
  // tested; this minimum catches that.
  EXPECT_GE(failed, 4) << "the read of the sample and the writer's steps are counted calls";
}

// ---- A map file named by a long path ----

TEST_F(DesktopTest, ALongPathFromTheCommandLineOpensReloadsTitlesAndRescues) {
  // Two folders of 90 characters keep each name short enough for the file system while the whole
  // path reaches 208.
  std::string folder = std::string(90, 'a') + "/" + std::string(90, 'b');
  std::filesystem::create_directories(folder);
  std::string path = folder + "/level-with-a-long-name.txt";
  ASSERT_GT(path.size(), 200u);
  std::string level = MapFileText(9, 6, {"S"});
  WriteFileBytes(path, level);
  HeadlessType("\r");
  EXPECT_EQ(RunFrom(path), HeadlessKeysRanOut);
  EXPECT_EQ(Map[0][0], 'S');
  EXPECT_EQ(MinScore, 9);
  EXPECT_EQ(HeadlessTitle, "VURN map maker - " + path + " - 31,20");
  // r reads it again as it stands now; the edit before goes beside it.
  ResetProgram();
  // The first run's file is replaced, so the score 10 and the S in the second column show that
  // this text was read.
  WriteFileBytes(path, MapFileText(10, 6, {"#S"}));
  HeadlessType("\r2 r");
  EXPECT_EQ(RunFrom(path), HeadlessKeysRanOut);
  EXPECT_EQ(MinScore, 10);
  EXPECT_EQ(Map[0][1], 'S');
  std::vector<std::string> rows(21);
  rows[0] = "#S";
  rows[20] = std::string(31, ' ') + '#';
  // The rescue holds the file's own rows and numbers plus the painted cell, which the reload took
  // out of the map.
  EXPECT_EQ(ReadFileBytes(path + ".rescue"), MapFileText(10, 6, rows));
}

TEST_F(DesktopTest, ANameTypedInADialogStillReachesTheSystemBy79Characters) {
  std::string longPath = std::string(100, 'p');
  std::string typed = std::string(100, 'n');
  // The save dialog gets score 1, depth 2 and a name of 100 characters, of which 79 are used. The
  // start file's name, also 100 long, is not cut.
  HeadlessType("\rs1\r2\r" + typed + "\r");
  WriteFileBytes(longPath, MapFileText(0, 0, {}));
  EXPECT_EQ(RunFrom(longPath), HeadlessKeysRanOut);
  EXPECT_TRUE(std::filesystem::exists(std::string(79, 'n')));
  EXPECT_FALSE(std::filesystem::exists(typed));
  EXPECT_EQ(MapFileSystemName(), std::string(79, 'n'));
}

// ---- The second number of the map's file ----

struct DepthCase {
  const char* Name;
  const char* FirstLine;
  int Depth;
};

void PrintTo(const DepthCase& c, std::ostream* out) {
  *out << c.Name;
}

// $10 is hexadecimal for 16. A second number that is absent or unreadable gives 0 and no stop,
// unlike a bad number typed at the save prompt.
const DepthCase DepthCases[] = {
    {"as written", "120 6\r\n", 6},   {"negative", "1 -3\r\n", -3},
    {"hexadecimal", "1 $10\r\n", 16}, {"text after it", "1 7 deep\r\n", 7},
    {"none", "120\r\n", 0},           {"no numeral", "120 six\r\n", 0},
};

class WaveDepthInFile : public DesktopTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(WaveDepthInFile, IsLookedAtButChangesNothingTheLoadReads) {
  const DepthCase& c = GetParam();
  std::string rows = MapFileText(0, 0, {"S"}).substr(5);  // after "0 0\r\n"
  WriteFileBytes("map.txt", c.FirstLine + rows);
  // LoadMap reads the file named last, so the name comes first; no editor runs here.
  NameMapFile("map.txt");
  LoadMap();
  EXPECT_EQ(MapInFileWaveDepth(), c.Depth);
  // The S in the first cell shows that the rows still start right after the first line, whatever
  // followed its first number.
  EXPECT_EQ(Map[0][0], 'S');
  EXPECT_FALSE(MapEdited());
}

INSTANTIATE_TEST_SUITE_P(FirstLines, WaveDepthInFile, testing::ValuesIn(DepthCases),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(DesktopTest, ASaveNotesItsDepthAndAnEmptyNameNotesNothing) {
  WriteFileBytes("map.txt", MapFileText(1, 6, {}));
  HeadlessType("\r2 s1\r9\rnew.txt\r");
  EXPECT_EQ(RunFrom("map.txt"), HeadlessKeysRanOut);
  // The save replaced the 6 that came from map.txt, and the noted name moved to the new file with
  // it.
  EXPECT_EQ(MapInFileWaveDepth(), 9);
  EXPECT_EQ(MapInFileName(), "new.txt");
  ResetProgram();
  HeadlessType("\r2 s1\r4\r\r");
  // Text still buffered here would be copied into the child and could appear in its captured
  // output.
  std::fflush(stdout);
  ChildEnd end = RunChild([] {
    OpenPlatform();
    int code = RunFrom("map.txt");
    // _exit runs no exit handlers, so the hooks are called by hand; the rescue notice expected
    // below depends on them.
    RunEndHooks();
    // After a save to standard output the map still counts as edited, and the noted depth and name
    // remain those of map.txt.
    _exit(code == HeadlessKeysRanOut && MapEdited() && MapInFileWaveDepth() == 6 &&
                  MapInFileName() == "map.txt"
              ? 0
              : 1);
  });
  EXPECT_EQ(end.ExitCode, 0) << "a save to standard output is no save to a file";
  EXPECT_EQ(end.Stdout.substr(0, 5), "1 4\r\n");
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
}

// ---- An empty name at the save prompt, from the desktop ----

struct EmptyNameCase {
  const char* Name;
  const char* StartFile;
  const char* Answer;     // at "Where to save?"
  const char* SavedFile;  // where the map goes; nullptr: standard output
  // The value given to DesktopMode; it decides whether an empty answer means the current file or
  // standard output.
  bool Desktop;
};

void PrintTo(const EmptyNameCase& c, std::ostream* out) {
  *out << c.Name;
}

// A single blank is not empty, so even in the desktop mode it creates a file whose name is one
// blank.
const EmptyNameCase EmptyNameCases[] = {
    {"keeps the file's name", "map.txt", "", "map.txt", true},
    {"keeps a whole path from the command line", "sub/folder/level.txt", "", "sub/folder/level.txt",
     true},
    {"a blank is still a name", "map.txt", " ", " ", true},
    {"outside the mode it names standard output", "map.txt", "", nullptr, false},
};

class EmptySaveName : public DesktopTest, public testing::WithParamInterface<EmptyNameCase> {};

TEST_P(EmptySaveName, SavesAsTheModeSays) {
  const EmptyNameCase& c = GetParam();
  std::filesystem::create_directories("sub/folder");
  // The numbers 1 and 6 differ from the 7 and 4 typed at the save, so an untouched file can't be
  // taken for a saved one.
  std::string earlier = MapFileText(1, 6, {});
  WriteFileBytes(c.StartFile, earlier);
  static std::string Start;
  static bool Desktop;
  Start = c.StartFile;
  Desktop = c.Desktop;
  HeadlessType(std::string("\r2 s7\r4\r") + c.Answer + "\rq");
  std::fflush(stdout);
  ChildEnd end = RunChild([] {
    OpenPlatform();
    // Set in the child, so the mode does not carry over into the tests that follow.
    DesktopMode = Desktop;
    _exit(RunFrom(Start));
  });
  EXPECT_EQ(end.ExitCode, 0) << end.Stderr;
  std::vector<std::string> rows(21);
  rows[20] = std::string(31, ' ') + '#';
  std::string saved = MapFileText(7, 4, rows);
  if (c.SavedFile) {
    EXPECT_EQ(ReadFileBytes(c.SavedFile), saved);
    EXPECT_EQ(end.Stdout, "") << "nothing on standard output";
    EXPECT_EQ(end.Stderr, "") << "no rescue: the edit is in the file";
  } else {
    EXPECT_EQ(end.Stdout, saved);
    // With the map sent to standard output, the file it came from keeps its earlier bytes.
    EXPECT_EQ(ReadFileBytes(c.StartFile), earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptySaveName, testing::ValuesIn(EmptyNameCases),
                         [](const testing::TestParamInfo<EmptyNameCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

}  // namespace
