// Starting as a designer does from the desktop, on the headless twin: a new
// level, a stop shown on the text screen until a key, the level folder with
// its sample, a map file named by a long path, and the second number of the
// map's file kept for the rescue copy.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/LevelFolder.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "pc/TextScreen.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {

std::string StartFile;
MapStart StartKind = MapStart::LoadFile;

int RunFrom(const std::string& file, MapStart start = MapStart::LoadFile) {
  StartFile = file;
  StartKind = start;
  return HeadlessRun(+[] { ProgramMain(StartFile, StartKind); });
}

class DesktopTest : public testing::Test {
 protected:
  ScratchDir Dir;
  void SetUp() override { ResetProgram(); }
};

// ---- A new level ----

TEST_F(DesktopTest, ANewMapIsClearUnsavedAndNamedUntilTheFirstSave) {
  WriteFileBytes("level.txt", MapFileText(50, 4, {"#####"}));  // not read
  HeadlessType("\r");
  EXPECT_EQ(RunFrom("level.txt", MapStart::NewMap), HeadlessKeysRanOut);
  EXPECT_EQ(HeadlessTitle, "VURN map maker - level.txt *");
  EXPECT_EQ(MinScore, 0);
  EXPECT_EQ(CountPoints(), 0);
  for (const auto& row : Map)
    for (CellCode cell : row) ASSERT_EQ(cell, ' ');
  EXPECT_TRUE(MapEdited());
  EXPECT_EQ(ReadFileBytes("level.txt"), MapFileText(50, 4, {"#####"})) << "nothing written yet";
  // The picture is the map view of an empty map, as after loading one.
  std::vector<uint8_t> shown(&HeadlessLastFrame[0][0], &HeadlessLastFrame[0][0] + 640 * 480);
  ResetProgram();
  WriteFileBytes("empty.txt", MapFileText(0, 0, {}));
  HeadlessType("\r");
  RunFrom("empty.txt");
  EXPECT_EQ(shown,
            std::vector<uint8_t>(&HeadlessLastFrame[0][0], &HeadlessLastFrame[0][0] + 640 * 480));
}

TEST_F(DesktopTest, ANewMapSavesUnderItsNameAndMakesNoFileOfItsOwn) {
  HeadlessType("\r2 s7\r3\rnew.txt\r");
  EXPECT_EQ(RunFrom("new.txt", MapStart::NewMap), HeadlessKeysRanOut);
  EXPECT_EQ(HeadlessTitle, "VURN map maker - new.txt");
  std::vector<std::string> rows(21);
  rows[20] = std::string(31, ' ') + '#';
  EXPECT_EQ(ReadFileBytes("new.txt"), MapFileText(7, 3, rows));
  EXPECT_FALSE(std::filesystem::exists("new.txt.rescue"));
}

TEST_F(DesktopTest, ANewMapLeftUnsavedIsKeptBesideItsName) {
  HeadlessType("\rq");
  ChildEnd end = RunChild([] {
    OpenPlatform();
    _exit(RunFrom("new.txt", MapStart::NewMap) & 0xFF);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in new.txt.rescue\n");
  EXPECT_EQ(ReadFileBytes("new.txt.rescue"), MapFileText(0, 0, {}));
  EXPECT_FALSE(std::filesystem::exists("new.txt"));
}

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
  EXPECT_EQ(RunFrom(File(c)), HeadlessKeysRanOut) << "it should wait for a key";
  EXPECT_FALSE(GraphActive);
  EXPECT_EQ(ScreenRow(c.Row), c.Message);
  EXPECT_EQ(ScreenRow(c.Row + 1), c.Cause);
  // Both lines went to their streams as ever.
  EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()),
            std::string(c.Message) + "\r\n");
  EXPECT_NE(std::string(HeadlessStderr, HeadlessStderrLength).find(c.Cause), std::string::npos);
}

TEST_P(StopOnScreen, AKeyOrTheCloseButtonEndsWithTheStopsNumber) {
  const StopCase& c = GetParam();
  for (int answer : {int{'x'}, ScriptBreak}) {
    ResetProgram();
    Start(c);
    // Typed ahead before the stop, and dropped: only a key after it counts.
    HeadlessKeys({'k', ScriptIdle, answer});
    EXPECT_EQ(RunFrom(File(c)), c.Code);
    EXPECT_EQ(ScreenRow(c.Row), c.Message);
    std::string out(HeadlessStdout.begin(), HeadlessStdout.end());
    EXPECT_EQ(out, std::string(c.Message) + "\r\n") << "no ^C after a break";
  }
}

TEST_P(StopOnScreen, OutsideTheModeTheStopEndsAtOnce) {
  const StopCase& c = GetParam();
  Start(c);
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
  const char* Name;
  std::string Saved;
  bool Had;
  explicit Env(const char* name) : Name(name) {
    const char* v = std::getenv(name);
    Had = v != nullptr;
    if (v) Saved = v;
  }
  ~Env() { Had ? setenv(Name, Saved.c_str(), 1) : unsetenv(Name); }
};

TEST_F(DesktopTest, TheLevelFolderIsNamedByXdgDataHomeElseByHome) {
  Env data("XDG_DATA_HOME"), home("HOME");
  char folder[PATH_MAX];
  setenv("XDG_DATA_HOME", "/data/here", 1);
  setenv("HOME", "/home/des", 1);
  ASSERT_TRUE(LevelFolderPath(folder));
  EXPECT_STREQ(folder, "/data/here/vurnmap");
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
  ASSERT_TRUE(user && user->pw_dir[0] == '/');
  ASSERT_TRUE(LevelFolderPath(folder));
  EXPECT_EQ(std::string(folder), std::string(user->pw_dir) + "/.local/share/vurnmap");
}

TEST_F(DesktopTest, TheSampleIsFoundBesideTheProgramAsInstalled) {
  std::filesystem::create_directories("usr/bin");
  std::filesystem::create_directories("usr/share/vurnmap");
  WriteFileBytes("usr/share/vurnmap/map.txt", "sample");
  std::string program = Dir.Path + "/usr/bin/vurnmap";
  char sample[PATH_MAX];
  ASSERT_TRUE(FindSampleLevel(program.c_str(), sample));
  EXPECT_EQ(ReadFileBytes(sample), "sample");
  std::filesystem::remove("usr/share/vurnmap/map.txt");
  if (FindSampleLevel(program.c_str(), sample)) {  // only the prefix's own install
    EXPECT_EQ(std::string(sample).rfind(Dir.Path, 0), std::string::npos) << sample;
  }
}

struct FolderCase {
  const char* Name;
  void (*Prepare)(const std::string& folder);
  bool WithSample;
  MapStart Start;
  const char* MapThere;  // map.txt in the folder afterwards; nullptr for none
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.Name;
}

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
  std::string folder = Dir.Path + "/data/deeper/vurnmap";
  WriteFileBytes("sample.txt", "sample");
  c.Prepare(folder);
  static std::string Folder, Sample;
  static LevelFolderStart Got;
  Folder = folder;
  Sample = c.WithSample ? Dir.Path + "/sample.txt" : "";
  ChildEnd end = RunChild([] {
    Got = EnterLevelFolder(Folder.c_str(), Sample.empty() ? nullptr : Sample.c_str());
    std::string here = std::filesystem::current_path();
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
  WriteFileBytes("data", "a file, not a folder");
  std::string folder = Dir.Path + "/data/vurnmap";
  LevelFolderStart got{};
  ChildEnd end = RunChild([&] {
    got = EnterLevelFolder(folder.c_str(), nullptr);
    _exit(got.Start == MapStart::NewMap && std::string(got.MapFile) == folder + "/map.txt" ? 0 : 1);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: " + folder + ": Not a directory\n");
}

// ---- A map file named by a long path ----

TEST_F(DesktopTest, ALongPathFromTheCommandLineOpensReloadsTitlesAndRescues) {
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
  EXPECT_EQ(HeadlessTitle, "VURN map maker - " + path);
  // r reads it again as it stands now; the edit before goes beside it.
  ResetProgram();
  WriteFileBytes(path, MapFileText(10, 6, {"#S"}));
  HeadlessType("\r2 r");
  EXPECT_EQ(RunFrom(path), HeadlessKeysRanOut);
  EXPECT_EQ(MinScore, 10);
  EXPECT_EQ(Map[0][1], 'S');
  std::vector<std::string> rows(21);
  rows[0] = "#S";
  rows[20] = std::string(31, ' ') + '#';
  EXPECT_EQ(ReadFileBytes(path + ".rescue"), MapFileText(10, 6, rows));
}

TEST_F(DesktopTest, ANameTypedInADialogStillReachesTheSystemBy79Characters) {
  std::string longPath = std::string(100, 'p');
  std::string typed = std::string(100, 'n');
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
  NameMapFile("map.txt");
  LoadMap();
  EXPECT_EQ(MapInFileWaveDepth(), c.Depth);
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
  EXPECT_EQ(MapInFileWaveDepth(), 9);
  EXPECT_EQ(MapInFileName(), "new.txt");
  ResetProgram();
  HeadlessType("\r2 s1\r4\r\r");
  std::fflush(stdout);
  ChildEnd end = RunChild([] {
    OpenPlatform();
    int code = RunFrom("map.txt");
    RunEndHooks();
    _exit(code == HeadlessKeysRanOut && MapEdited() && MapInFileWaveDepth() == 6 &&
                  MapInFileName() == "map.txt"
              ? 0
              : 1);
  });
  EXPECT_EQ(end.ExitCode, 0) << "a save to standard output is no save to a file";
  EXPECT_EQ(end.Stdout.substr(0, 5), "1 4\r\n");
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
}

}  // namespace
