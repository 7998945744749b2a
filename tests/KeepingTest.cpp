// Keeping the work where it belongs whatever the state folder and the map's
// name hold: a FIFO among the copies, starts at the same moment, maps that
// are devices, names with control bytes, untouched new maps, and the ends
// that the desktop mode shows.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "map/MapModel.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

// The most a run of these tests may take before it counts as hanging.
constexpr unsigned HangSeconds = 60;

const std::vector<std::string> Rows = {"S", "", "   .."};

// The map with cell (31, 20), where the cursor starts, painted `code`.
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

// A copy as the program writes it, for process `pid`.
std::string LeftCopy(long pid, const std::string& rescueBase, const std::string& map) {
  std::string escaped;
  for (char c : rescueBase) escaped += c == '\n' ? std::string("%0A") : std::string(1, c);
  return "VURN map maker recovery copy\nprocess " + std::to_string(pid) + " 0 -\nrescue " +
         escaped + "\n\n" + map;
}

// A process number that has just ended.
pid_t EndedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// The state folder's name of a path: each '/' as '%'.
std::string StateName(std::string path) {
  for (char& c : path)
    if (c == '/') c = '%';
  return path;
}

std::string StartFile;
MapStart StartKind = MapStart::LoadFile;

// The whole program in a child on the headless twin with the keys queued,
// started on `file`; a run that hangs ends by SIGALRM.
ChildEnd RunEditorOn(const std::string& file, MapStart start = MapStart::LoadFile) {
  StartFile = file;
  StartKind = start;
  return RunChild([] {
    alarm(HangSeconds);
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(StartFile, StartKind); }) & 0xFF);
  });
}

// The same in this process, to look at the screen afterwards.
int RunFrom(const std::string& file) {
  StartFile = file;
  StartKind = MapStart::LoadFile;
  return HeadlessRun(+[] { ProgramMain(StartFile, StartKind); });
}

class KeepingTest : public testing::Test {
 protected:
  ScratchDir Dir;
  std::string MapText = MapFileText(100, 5, Rows);
  std::string Folder;
  void SetUp() override {
    ResetProgram();
    WriteFileBytes("map.txt", MapText);
    Folder = Dir.StatePath + "/vurnmap";
    fs::create_directories(Folder);
  }
};

// ---- What the state folder holds never stops a start ----

struct OddCopy {
  const char* Name;
  void (*Make)(const std::string& path);
};

const OddCopy OddCopies[] = {
    {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    {"a socket",
     [](const std::string& path) {
       int s = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un at{};
       at.sun_family = AF_UNIX;
       ASSERT_LT(path.size(), sizeof at.sun_path) << "the scratch folder's name is too long";
       std::memcpy(at.sun_path, path.c_str(), path.size());
       ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
       close(s);
     }},
};

class OddCopyTest : public KeepingTest, public testing::WithParamInterface<OddCopy> {};

TEST_P(OddCopyTest, IsSkippedWithOneLineAndTheStartGoesOn) {
  std::string path = Folder + "/%x%map.txt.1.recovery";
  GetParam().Make(path);
  pid_t ended = EndedProcess();
  WriteFileBytes(Folder + "/y." + std::to_string(ended) + ".recovery",
                 LeftCopy(ended, Dir.Path + "/map.txt", PaintedMap(7)));
  HeadlessType("\rq");
  ChildEnd end = RunEditorOn("map.txt");
  EXPECT_EQ(end.Signal, 0) << "the start hung";
  EXPECT_EQ(end.ExitCode, 0);
  // The other copy is rescued as ever; the odd one stays, said once.
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(7));
  EXPECT_NE(end.Stderr.find("vurnmap: " + path + ": not a regular file; left alone\n"),
            std::string::npos)
      << end.Stderr;
  EXPECT_EQ(std::count(end.Stderr.begin(), end.Stderr.end(), '\n'), 2) << end.Stderr;
  EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddCopyTest, testing::ValuesIn(OddCopies),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

// ---- Starts at the same moment ----

// Editors started together over the same stale copies: each copy becomes
// exactly one rescue. The race runs many times, its sizes drawn from a
// fixed seed.
TEST_F(KeepingTest, EachStaleCopyIsRescuedByExactlyOneOfTheStartsAtOnce) {
  std::mt19937 draw(20250101);
  fs::create_directory("levels");
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int copies = std::uniform_int_distribution<int>(20, 60)(draw);
    int editors = std::uniform_int_distribution<int>(2, 4)(draw);
    for (auto& e : fs::directory_iterator("levels")) fs::remove(e.path());
    pid_t ended = EndedProcess();
    for (int i = 0; i < copies; ++i)
      WriteFileBytes(
          Folder + "/m" + std::to_string(i) + "." + std::to_string(ended) + ".recovery",
          LeftCopy(ended, Dir.Path + "/levels/m" + std::to_string(i) + ".txt", PaintedMap(i)));
    // The editors wait at a closed gate, which opens for all at once.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    static int Gate[2];
    Gate[0] = gate[0];
    Gate[1] = gate[1];
    std::vector<pid_t> started;
    for (int e = 0; e < editors; ++e) {
      started.push_back(StartChild([] {
        alarm(HangSeconds);
        close(Gate[1]);
        char c;
        while (read(Gate[0], &c, 1) < 0) {
        }
        close(Gate[0]);
        ResetProgram();
        HeadlessType("\rq");
        OpenPlatform();
        _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
      }));
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : started) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_EQ(EndOfStatus(status).ExitCode, 0);
    }
    std::set<std::string> expected;
    for (int i = 0; i < copies; ++i) {
      expected.insert("m" + std::to_string(i) + ".txt.rescue");
      EXPECT_EQ(ReadFileBytes("levels/m" + std::to_string(i) + ".txt.rescue"), PaintedMap(i));
    }
    EXPECT_EQ(Names("levels"), expected) << "a copy rescued twice leaves a .rescue.1";
    EXPECT_TRUE(Names(Folder).empty());
  }
}

// A start that claimed a copy and ended before it was rescued leaves the
// claim; the next start rescues it.
TEST_F(KeepingTest, ACopyClaimedByAnEndedStartIsRescuedAtTheNextStart) {
  pid_t ended = EndedProcess();
  pid_t claimer = EndedProcess();
  std::string name = "m." + std::to_string(ended) + ".recovery";
  WriteFileBytes(Folder + "/" + name + "." + std::to_string(claimer) + ".claimed",
                 LeftCopy(ended, Dir.Path + "/map.txt", PaintedMap(3)));
  HeadlessType("\rq");
  ChildEnd end = RunEditorOn("map.txt");
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(3));
  EXPECT_TRUE(Names(Folder).empty());
}

// ---- Maps that are no regular file in an ordinary folder ----

struct DevicePlace {
  const char* Name;
  const char* File;  // the map's file; "socket" is made in the scratch folder
  MapStart Start;
  char Fill;  // what the map holds but the painted cell
};

const DevicePlace DevicePlaces[] = {
    {"new map on dev full", "/dev/full", MapStart::NewMap, ' '},
    // An empty file: every cell reads as 26.
    {"map loaded from dev null", "/dev/null", MapStart::LoadFile, 26},
    {"new map on a socket", "socket", MapStart::NewMap, ' '},
};

class DevicePlaceTest : public KeepingTest, public testing::WithParamInterface<DevicePlace> {};

TEST_P(DevicePlaceTest, TheRescueGoesToTheStateFolder) {
  const DevicePlace& c = GetParam();
  std::string file = c.File;
  if (file == "socket") {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::memcpy(at.sun_path, "socket", 6);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    close(s);
  }
  std::string absolute = file[0] == '/' ? file : Dir.Path + "/" + file;
  std::string kept = Folder + "/" + StateName(absolute) + ".rescue";
  bool wasThere = fs::exists(file + ".rescue");
  HeadlessType("\r2 q");
  ChildEnd end = RunEditorOn(file, c.Start);
  if (!wasThere && fs::exists(file + ".rescue")) fs::remove(file + ".rescue");  // a root's /dev
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in " + kept + "\n");
  std::vector<std::string> rows(21);
  rows[20] = std::string(31, c.Fill) + '#';
  EXPECT_EQ(ReadFileBytes(kept), MapFileText(0, 0, rows, c.Fill));
}

INSTANTIATE_TEST_SUITE_P(Places, DevicePlaceTest, testing::ValuesIn(DevicePlaces),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST_F(KeepingTest, ACopyNamingADeviceIsRescuedInTheStateFolder) {
  pid_t ended = EndedProcess();
  WriteFileBytes(Folder + "/d." + std::to_string(ended) + ".recovery",
                 LeftCopy(ended, "/dev/full", PaintedMap(4)));
  bool wasThere = fs::exists("/dev/full.rescue");
  HeadlessType("\rq");
  ChildEnd end = RunEditorOn("map.txt");
  if (!wasThere && fs::exists("/dev/full.rescue")) fs::remove("/dev/full.rescue");
  std::string kept = Folder + "/%dev%full.rescue";
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits of an ended run kept in " + kept + "\n");
  EXPECT_EQ(ReadFileBytes(kept), PaintedMap(4));
}

// ---- Names with control bytes ----

TEST_F(KeepingTest, ControlBytesInANameAreEscapedInTheNotices) {
  fs::create_directory("two\nlines");
  WriteFileBytes("two\nlines/map.txt", MapText);
  pid_t ended = EndedProcess();
  WriteFileBytes(Folder + "/c." + std::to_string(ended) + ".recovery",
                 LeftCopy(ended, Dir.Path + "/two\nlines/old.txt", PaintedMap(6)));
  HeadlessType("\r2 q");
  ChildEnd end = RunEditorOn("two\nlines/map.txt");
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits of an ended run kept in " + Dir.Path +
                            "/two\\x0Alines/old.txt.rescue\n"
                            "vurnmap: unsaved edits kept in two\\x0Alines/map.txt.rescue\n");
  EXPECT_EQ(ReadFileBytes("two\nlines/old.txt.rescue"), PaintedMap(6));
  EXPECT_EQ(ReadFileBytes("two\nlines/map.txt.rescue"), PaintedMap(100));
}

TEST_F(KeepingTest, ControlBytesInANameAreEscapedInAStopsCause) {
  HeadlessType("\r");
  ChildEnd end = RunEditorOn("gone\x01\x1b[1m.txt");
  EXPECT_EQ(end.ExitCode, 2);
  EXPECT_EQ(end.Stderr, "vurnmap: gone\\x01\\x1B[1m.txt: No such file or directory\n");
}

// ---- A map with no edit since it was made or loaded ----

struct UntouchedCase {
  const char* Name;
  const char* Typed;  // after Enter at the banner
  MapStart Start;
  bool Rescued;
};

const UntouchedCase UntouchedCases[] = {
    {"new map quit at once", "q", MapStart::NewMap, false},
    {"new map painted and cleared again", "2 1 q", MapStart::NewMap, false},
    {"new map killed by a signal", "", MapStart::NewMap, false},
    {"new map painted", "2 q", MapStart::NewMap, true},
    {"loaded map quit at once", "q", MapStart::LoadFile, false},
};

class UntouchedTest : public KeepingTest, public testing::WithParamInterface<UntouchedCase> {};

TEST_P(UntouchedTest, WritesNoRescueAndNoRecoveryCopy) {
  const UntouchedCase& c = GetParam();
  std::string file = c.Start == MapStart::NewMap ? "new.txt" : "map.txt";
  HeadlessType(std::string("\r") + c.Typed);
  StartFile = file;
  StartKind = c.Start;
  // Long enough for a recovery copy to fall due, then a signal's end.
  HeadlessPause(1500);
  HeadlessMark(1);
  static std::set<std::string> Copies;
  static std::string StateFolder;
  StateFolder = Folder;
  Copies.clear();
  ChildEnd end = RunChild([] {
    alarm(HangSeconds);
    HeadlessOnMark = [](int) {
      for (const auto& name : Names(StateFolder)) Copies.insert(name);
      if (!Copies.empty()) _exit(99);  // a copy of an untouched map
      raise(SIGTERM);
    };
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(StartFile, StartKind); }) & 0xFF);
  });
  EXPECT_EQ(fs::exists(file + ".rescue"), c.Rescued) << end.Stderr;
  if (c.Rescued) {
    EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in " + file + ".rescue\n");
  } else {
    EXPECT_EQ(end.Stderr, "");
    EXPECT_NE(end.ExitCode, 99) << "a recovery copy of an untouched map";
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, UntouchedTest, testing::ValuesIn(UntouchedCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

// ---- The desktop mode shows where the edits went ----

TEST_F(KeepingTest, AStopInTheDesktopModeShowsWhereTheEditsWent) {
  HeadlessWindow.ShowStops = true;
  HeadlessType("\r2 omissing.txt\r");
  EXPECT_EQ(RunFrom("map.txt"), HeadlessKeysRanOut) << "it should wait for a key";
  EXPECT_EQ(ScreenRow(1), "Runtime error 002 at 1A2C:0046.");
  EXPECT_EQ(ScreenRow(2), "vurnmap: missing.txt: No such file or directory");
  EXPECT_EQ(ScreenRow(3), "vurnmap: unsaved edits kept in map.txt.rescue");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100)) << "kept before the wait";
}

TEST_F(KeepingTest, TheNextStartInTheDesktopModeShowsTheRescuesOfEarlierEnds) {
  HeadlessWindow.ShowStops = true;
  HeadlessType("\r2 q");
  EXPECT_EQ(RunFrom("map.txt"), 0);
  ASSERT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100));

  static std::string Shown;
  ResetProgram();
  HeadlessOnMark = [](int) { Shown = ScreenRow(1) + ScreenRow(2); };
  HeadlessWindow.ShowStops = true;
  HeadlessMark(1);  // while the note waits for its key
  HeadlessKeys({'x', ScriptIdle});
  HeadlessType("\rq");
  EXPECT_EQ(RunFrom("map.txt"), 0);
  // Rows of 80 columns: the line goes on on the next one.
  std::string said =
      "vurnmap: unsaved edits of an earlier end kept in " + Dir.Path + "/map.txt.rescue";
  EXPECT_EQ(Shown.substr(0, said.size()), said);
  EXPECT_EQ(ScreenRow(3), "") << "the key that ended the note is not typed at the banner";

  // Shown once.
  ResetProgram();
  HeadlessOnMark = [](int) { Shown = ScreenRow(1) + ScreenRow(2); };
  HeadlessWindow.ShowStops = true;
  Shown.clear();
  HeadlessMark(1);
  HeadlessType("\rq");
  EXPECT_EQ(RunFrom("map.txt"), 0);
  EXPECT_EQ(Shown.find("vurnmap:"), std::string::npos) << Shown;
}
}  // namespace
