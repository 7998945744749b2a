// Reading and writing map files, and the error stops of file failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FileState.h"
#include "pc/Backend.h"
#include "support/TestSupport.h"

namespace {
// memset writes bytes, which fits because a cell is one byte: RowOf reads MapWidth bytes for a
// whole row.
void FillMap(CellCode code) {
  std::memset(Map, code, sizeof Map);
}

// LoadMap and WriteMapFile take no name; they use this program-wide one, so it has to be set
// before either is called.
void SetName(const std::string& name) {
  MapFileName.Assign(name);
}

void LoadFrom(const std::string& bytes) {
  WriteFileBytes("in.txt", bytes);
  SetName("in.txt");
  LoadMap();
}

// The length is given, so cells holding 0 or 26 are kept instead of ending the string.
std::string RowOf(int y) {
  return std::string(reinterpret_cast<const char*>(Map[y]), MapWidth);
}

// The code locations of the stops: where the map file is opened, read and
// its first number taken, and where a save creates and writes its file.
const char* const AtMapOpen = "1A2C:0046";
const char* const AtMapRead = "1A2C:0019";
const char* const AtMapNumber = "1A2C:0048";
const char* const AtSaveCreate = "1A2C:006D";
const char* const AtSaveWrite = "1A2C:0072";

// "Runtime error NNN at SSSS:OOOO." CR LF, and the exit code NNN.
void ExpectRunError(const ChildEnd& r, const char* number, const char* location) {
  // atoi reads base ten despite leading zeros: "002" in the message goes with exit code 2, "101"
  // with 101.
  EXPECT_EQ(r.ExitCode, std::atoi(number)) << r.Stdout;
  EXPECT_EQ(r.Stdout, std::string("Runtime error ") + number + " at " + location + ".\r\n");
}

class MapFileTest : public testing::Test {
 protected:
  ScratchDir Dir;
  void SetUp() override {
    // The reset comes first, as the values below are this fixture's own starting state. The cursor
    // starts away from 0,0, so a load that moves it shows.
    ResetProgram();
    FillMap(' ');
    CursorX = 31;
    CursorY = 20;
    MinScore = 0;
  }
};

TEST_F(MapFileTest, RoundTripKeepsEveryByteAndPutsTheCursorOnTheLastStart) {
  // The grid has 64 * 40 = 2560 cells, so the pattern runs through all 256 byte values ten times.
  // CR, LF, 0 and 26 thus stand among the cells and must survive both directions.
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x) Map[y][x] = static_cast<CellCode>((y * MapWidth + x) % 256);
  MinScore = -123;
  SetName("round.txt");
  WriteMapFile(77);

  std::string bytes = ReadFileBytes("round.txt");
  const std::string firstLine = "-123 77\r\n";
  // 2640 is 40 rows of 66 bytes: 64 cells, then CR LF.
  ASSERT_EQ(bytes.size(), firstLine.size() + 2640);
  EXPECT_EQ(bytes.substr(0, firstLine.size()), firstLine);
  for (int y = 0; y < MapHeight; ++y) {
    // The first line is 9 bytes long, so row 0 starts at 9 and row 37 at 9 + 66 * 37 = 2451.
    std::size_t start = firstLine.size() + 66 * y;
    EXPECT_EQ(bytes.substr(start, 64), RowOf(y));
    EXPECT_EQ(bytes.substr(start + 64, 2), "\r\n");
  }

  MapGrid saved;
  std::memcpy(saved, Map, sizeof Map);
  // Grid and score are wiped so that the comparisons below can only pass on what LoadMap brings
  // back.
  FillMap('?');
  MinScore = 0;
  LoadMap();
  EXPECT_EQ(std::memcmp(saved, Map, sizeof Map), 0);
  EXPECT_EQ(MinScore, -123);
  // 'S' (83) last stands at index 2304 + 83 = 2387: column 19 of row 37.
  EXPECT_EQ(CursorX, 19);
  EXPECT_EQ(CursorY, 37);
}

TEST_F(MapFileTest, ZeroNumbersGiveTheShortestFile) {
  SetName("zero.txt");
  WriteMapFile(0);
  // "0 0" CR LF is 5 bytes, and the rows add 2640. The first number is the MinScore of 0 from
  // SetUp.
  EXPECT_EQ(ReadFileBytes("zero.txt").size(), 2645u);
}

TEST_F(MapFileTest, SampleLevelIsWrittenAsTheEditorWritesIt) {
  std::string sample = ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
  LoadFrom(sample);
  std::set<CellCode> kinds;
  for (auto& row : Map)
    for (CellCode c : row) kinds.insert(c);
  // Comparing whole sets fails on a missing kind as well as on an unexpected one, such as the 26
  // of a file that ends early.
  EXPECT_EQ(kinds, (std::set<CellCode>{' ', '#', 'X', 'S', '.', '*', '1', '2', '3', '$', '%'}));
  uint8_t bytes[MapFileMaxSize];
  // The load leaves only the first number in MinScore, so the second is given here and has to
  // match the 6 in the sample's first line.
  int n = FormatMapFile(MinScore, 6, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n), sample);
}

TEST_F(MapFileTest, CursorStaysWithoutStartAndGoesToTheLowestRightmostStart) {
  LoadFrom(MapFileText(5, 1, {"  S"}));
  EXPECT_EQ(CursorX, 2);
  EXPECT_EQ(CursorY, 0);
  // The lower row wins before the column counts: row 0 has a start too, but the cursor goes to row
  // 2, and there to column 3 instead of 0.
  LoadFrom(MapFileText(5, 1, {"S", "", "S  S", "", ""}));
  EXPECT_EQ(CursorX, 3);
  EXPECT_EQ(CursorY, 2);
  // The cursor is moved off the last start, so staying put can be told from being set to an
  // earlier place.
  CursorX = 10;
  CursorY = 11;
  LoadFrom(MapFileText(5, 1, {"###"}));
  EXPECT_EQ(CursorX, 10);
  EXPECT_EQ(CursorY, 11);
}

// One file's bytes and what loading them must give. A row is compared only as far as its expected
// text goes, so a case may name just the cells that matter.
struct LoadCase {
  const char* Name;
  std::string File;
  int16_t Score;
  std::vector<std::pair<int, std::string>> Rows;  // rows whose start is checked
};

// GoogleTest finds this by argument type and uses it to print a failing case readably; it has to
// stay in the namespace of LoadCase.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.Name << ": " << c.File.size() << " bytes, first number " << c.Score;
}

std::string Row64(char c) {
  return std::string(64, c);
}

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The cases rest on counting. The skip after the first number runs through CR and a following LF,
// or stops before a 26. Then each row takes 64 bytes, whatever they are, and two more are dropped.
// In the long row case "bc" is dropped as if it were the line end, and row 1 starts with "d" CR
// LF. Cells past the end of the file become 26.
const LoadCase LoadCases[] = {
    {"lf only lines: the skip runs to the end",
     "7 1\n" + Repeat(Row64('#') + "\n", 40),
     7,
     {{0, Row64(26)}, {39, Row64(26)}}},
    {"rows ending in lf alone shift by one",
     "3 0\r\n" +
         [] {
           std::string s;
           // Each line has its own letter, so the shift can be read off. Grid rows advance by 66
           // bytes but these lines by 65: row 2 starts at byte 132, two bytes into the C line, and
           // so holds 62 C, the LF and one D.
           for (int i = 0; i < 40; ++i)
             s += std::string(64, static_cast<char>('A' + i % 26)) + "\n";
           return s;
         }(),
     3,
     // row 0 takes A*64, drops "\nB"; row 1 then starts with 63 B and the LF.
     {{0, Row64('A')}, {1, std::string(63, 'B') + "\n"}, {2, std::string(62, 'C') + "\nD"}}},
    {"short rows pull line ends into the grid",
     "1 0\r\n" + std::string("abc\r\n") + Row64('z'),
     1,
     {{0, std::string("abc\r\n") + std::string(59, 'z')}}},
    {"long rows push bytes into the next row",
     "1 0\r\n" + Row64('a') + "bcd\r\n" + Row64('e'),
     1,
     {{0, Row64('a')}, {1, std::string("d\r\n") + std::string(61, 'e')}}},
    {"a file that ends early",
     "9 9\r\n" + Row64('#') + "\r\n###",
     9,
     {{0, Row64('#')}, {1, std::string("###") + std::string(61, 26)}, {39, Row64(26)}}},
    {"an empty file", "", 0, {{0, Row64(26)}, {39, Row64(26)}}},
    {"blanks and line ends only", "  \r\n\t\r\n", 0, {{0, Row64(26)}}},
    {"26 inside the grid is a cell",
     "0 0\r\nab\x1a"
     "cd",
     0,
     {{0, std::string("ab\x1a"
                      "cd") +
              std::string(59, 26)}}},
    {"text after the first number is skipped",
     "42 5 and more words\r\n" + Row64('x') + "\r\n",
     42,
     {{0, Row64('x')}}},
    {"number found on a later line",
     "\r\n \t\r\n  -$10 tail\r\n" + Row64('k') + "\r\n",
     -16,
     {{0, Row64('k')}}},
    {"plus sign and leading zeros", "+007\r\n" + Row64('q'), 7, {{0, Row64('q')}}},
    {"low 16 bits", "65535 0\r\n", -1, {{0, Row64(26)}}},
    {"cr not followed by lf keeps the next byte",
     "5\rxy",
     5,
     {{0, std::string("xy") + std::string(62, 26)}}},
    {"26 on the first line stops the skip",
     "5 \x1a"
     "ab",
     5,
     {{0, std::string("\x1a"
                      "ab") +
              std::string(61, 26)}}},
};

class LoadCaseTest : public MapFileTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCaseTest, ReadsTheGridByCount) {
  const LoadCase& c = GetParam();
  LoadFrom(c.File);
  EXPECT_EQ(MinScore, c.Score);
  // Only the given start is compared; what follows it in the row is left unchecked.
  for (const auto& [y, start] : c.Rows)
    EXPECT_EQ(RowOf(y).substr(0, start.size()), start) << "row " << y;
}

// The case names contain blanks, which GoogleTest does not accept in test names, so they go
// through TestCaseName.
INSTANTIATE_TEST_SUITE_P(Files, LoadCaseTest, testing::ValuesIn(LoadCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST_F(MapFileTest, LoadReadsAWholeFileInOneCall) {
  WriteFileBytes("m.txt", MapFileText(1, 2, {"S"}));
  SetName("m.txt");
  // The counter runs on through the program, so it is set to zero right before the call it
  // measures.
  FileState.ReadCalls = 0;
  LoadMap();
  EXPECT_EQ(FileState.ReadCalls, 1);
  FileState.WriteCalls = 0;
  WriteMapFile(3);
  EXPECT_EQ(FileState.WriteCalls, 1);
}

TEST_F(MapFileTest, HugeFileIsReadOnlyAsFarAsNeeded) {
  // A complete map with 8 MiB behind it. The load must return normally, so the megabyte limit does
  // not apply to bytes that follow the grid.
  std::string big = MapFileText(1, 2, {}) + std::string(8 << 20, 'x');
  WriteFileBytes("big.txt", big);
  SetName("big.txt");
  FileState.ReadCalls = 0;
  LoadMap();
  EXPECT_EQ(FileState.ReadCalls, 1);
}

TEST_F(MapFileTest, NameKeepsOnlyItsFirst79Characters) {
  std::string name(100, 'n');
  SetName(name);
  WriteMapFile(0);
  EXPECT_TRUE(std::filesystem::exists(std::string(79, 'n')));
  EXPECT_FALSE(std::filesystem::exists(name));
  // The cut turns this into the name of the file just written. Without it the load would find no
  // such file and end the test program with error 002.
  SetName(std::string(79, 'n') + "ignored");
  LoadMap();  // opens the 79-character name
}

TEST_F(MapFileTest, EmptyNameWritesStandardOutputAndReadsStandardInput) {
  // Set before the child starts, which writes out this grid and score.
  Map[0][0] = 'S';
  MinScore = 12;
  ChildEnd r = RunChild([] {
    MapFileName.Assign("");
    WriteMapFile(-4);
    WriteMapFile(-4);  // the stream stays open for more
  });
  EXPECT_EQ(r.ExitCode, 0);
  std::string once = MapFileText(12, -4, {"S"});
  EXPECT_EQ(r.Stdout, once + once);

  WriteFileBytes("stdin.txt", MapFileText(-300, 0, {"  S"}));
  ChildEnd load = RunChild([] {
    int fd = open("stdin.txt", O_RDONLY);
    // Descriptor 0 now refers to the file, so the load reads it as standard input.
    dup2(fd, 0);
    MapFileName.Assign("");
    LoadMap();
    // Checks inside the child are reported through its exit code, which the parent compares with
    // 0; 9 means wrong values, 8 a closed descriptor.
    if (MinScore != -300 || CursorX != 2 || CursorY != 0) _exit(9);
    if (fcntl(0, F_GETFD) < 0) _exit(8);  // standard input left open
  });
  EXPECT_EQ(load.ExitCode, 0);
}

TEST_F(MapFileTest, SaveKeepsPermissionsAndReplacesWhatALinkPointsTo) {
  WriteFileBytes("real.txt", "old");
  chmod("real.txt", 0640);
  symlink("real.txt", "link.txt");
  SetName("link.txt");
  MinScore = 1;
  WriteMapFile(2);
  struct stat st;
  // lstat looks at the link itself and stat below at its target: the link must still be a link
  // while the file behind it has the new bytes.
  ASSERT_EQ(lstat("link.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat("real.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes("real.txt").substr(0, 5), "1 2\r\n");
  // The two entries are real.txt and link.txt; a temporary file left by the save would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // no leftovers
}

// Each failure: its number, its message, and the earlier file untouched.
struct FailureCase {
  const char* Name;
  // Runs in the test process before the files are recorded, so what it creates belongs to the
  // expected state.
  void (*Prepare)();
  // Runs in a child, because the stop ends the process. Limits and signal settings changed here
  // therefore do not reach the other tests.
  void (*Body)();
  const char* Number;    // as the message writes it
  const char* Location;  // the stop that catches it
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.Name << ": error " << c.Number << " at " << c.Location;
}

void SaveAs(const char* name) {
  MapFileName.Assign(name);
  WriteMapFile(0);
}
void LoadName(const char* name) {
  MapFileName.Assign(name);
  LoadMap();
}

// Body calls LoadName or SaveAs as its last step, and that call is expected not to return. The two
// oversized files lie just past the limit of 1048576 bytes: the blanks by one byte, the long first
// line by two.
const FailureCase FailureCases[] = {
    {"load missing file", [] {}, [] { LoadName("none.txt"); }, "002", AtMapOpen},
    {"load missing directory", [] {}, [] { LoadName("nodir/map.txt"); }, "003", AtMapOpen},
    // A directory opens, and its first read is refused.
    {"load a directory", [] { mkdir("adir", 0755); }, [] { LoadName("adir"); }, "005", AtMapRead},
    {"load bad first number", [] { WriteFileBytes("bad.txt", "12x 0\r\n"); },
     [] { LoadName("bad.txt"); }, "106", AtMapNumber},
    // No map is larger than a megabyte: an endless device or a file of
    // blanks stops instead of being read to its end.
    {"load dev zero", [] {},
     [] {
       alarm(60);  // the longest it may take before it counts as hanging
       LoadName("/dev/zero");
     },
     "162", AtMapRead},
    {"load a megabyte of blanks before the first number",
     [] { WriteFileBytes("blank.txt", std::string((1 << 20) + 1, ' ')); },
     [] { LoadName("blank.txt"); }, "162", AtMapRead},
    {"load a first line without CR longer than a megabyte",
     [] { WriteFileBytes("long.txt", "1 " + std::string(1 << 20, 'x')); },
     [] { LoadName("long.txt"); }, "162", AtMapRead},
    {"load too many open files", [] { WriteFileBytes("map.txt", MapFileText(0, 0, {})); },
     [] {
       // With a limit of 8 the loop uses up the descriptors below 8, so the open inside LoadName
       // is the one that fails.
       struct rlimit lim = {8, 8};
       setrlimit(RLIMIT_NOFILE, &lim);
       while (open("/dev/null", O_RDONLY) >= 0) {
       }
       LoadName("map.txt");
     },
     "004", AtMapOpen},
    {"save missing directory", [] {}, [] { SaveAs("nodir/map.txt"); }, "003", AtSaveCreate},
    {"save over a directory", [] { mkdir("adir", 0755); }, [] { SaveAs("adir"); }, "005",
     AtSaveCreate},
    {"save over a read only file",
     [] {
       WriteFileBytes("ro.txt", "earlier");
       chmod("ro.txt", 0444);
     },
     [] { SaveAs("ro.txt"); }, "005", AtSaveCreate},
    {"save to dev full", [] {}, [] { SaveAs("/dev/full"); }, "101", AtSaveWrite},
    {"save too many open files", [] {},
     [] {
       struct rlimit lim = {8, 8};
       setrlimit(RLIMIT_NOFILE, &lim);
       while (open("/dev/null", O_RDONLY) >= 0) {
       }
       SaveAs("new.txt");
     },
     "004", AtSaveCreate},
    {"save cut short part way", [] { WriteFileBytes("keep.txt", "earlier"); },
     [] {
       // The file size limit makes the write stop after 1000 bytes.
       signal(SIGXFSZ, SIG_IGN);
       // The map would take 2645 bytes, so the limit falls inside the grid. With SIGXFSZ ignored,
       // writing past it returns an error instead of killing the child, and the save can report
       // 101.
       struct rlimit lim = {1000, 1000};
       setrlimit(RLIMIT_FSIZE, &lim);
       SaveAs("keep.txt");
     },
     "101", AtSaveWrite},
};

class FailureTest : public MapFileTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, StopsWithItsNumberAndHarmsNoFile) {
  const FailureCase& c = GetParam();
  c.Prepare();
  // Taken after Prepare and before the child runs; otherwise the prepared files would count as
  // changes.
  auto before = std::filesystem::directory_iterator(".");
  std::map<std::string, std::string> files;
  for (auto& e : before)
    if (e.is_regular_file()) files[e.path().filename()] = ReadFileBytes(e.path());
  ChildEnd r = RunChild(c.Body);
  ExpectRunError(r, c.Number, c.Location);
  std::map<std::string, std::string> after;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file()) after[e.path().filename()] = ReadFileBytes(e.path());
  // Names and contents are both compared, so a changed file, a lost one and a leftover temporary
  // file all fail here.
  EXPECT_EQ(after, files);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailureTest, testing::ValuesIn(FailureCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

// What is read before the grid may take up to a megabyte; a map behind it
// loads as ever, and the stop names its cause.
TEST_F(MapFileTest, AMapFileLargerThanAnyMapStopsWithItsCause) {
  // 1045576 line ends and a map of 2645 bytes make 1048221, which is 355 bytes below the limit.
  std::string blanks((1 << 20) - 3000, '\n');
  WriteFileBytes("late.txt", blanks + MapFileText(9, 2, {"  S"}));
  SetName("late.txt");
  LoadMap();
  EXPECT_EQ(MinScore, 9);
  EXPECT_EQ(CursorX, 2);
  ChildEnd r = RunChild([] {
    alarm(60);  // the longest it may take before it counts as hanging
    LoadName("/dev/zero");
  });
  ExpectRunError(r, "162", AtMapRead);
  // The cause goes to standard error, apart from the message on standard output that
  // ExpectRunError compares in full.
  EXPECT_EQ(r.Stderr, "vurnmap: /dev/zero: larger than 1 MiB, so no map file\n");
}

TEST_F(MapFileTest, ADeviceWithoutADriverIsADriveNotReady) {
  // Major 240 is left to local use and has no driver here: ENXIO.
  if (mknod("nodev", S_IFCHR | 0666, makedev(240, 0)) != 0)
    GTEST_SKIP() << "cannot make a device node";
  // Load and save meet the same error while opening, so the number is the same and only the
  // location differs.
  ExpectRunError(RunChild([] { LoadName("nodev"); }), "152", AtMapOpen);
  ExpectRunError(RunChild([] { SaveAs("nodev"); }), "152", AtSaveCreate);
}

TEST_F(MapFileTest, BreakDuringASaveLeavesTheEarlierFile) {
  WriteFileBytes("keep.txt", "earlier");
  ChildEnd r = RunChild([] {
    // The break is already pending when the save starts, so the test does not depend on timing.
    BreakPending = 1;
    SaveAs("keep.txt");
  });
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(r.Stdout, "^C\r\n");
  EXPECT_EQ(ReadFileBytes("keep.txt"), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(MapFileTest, ASaveKilledPartWayLeavesTheOldMapOrTheNewOneWhole) {
  // The two maps differ in the first number and in each cell but have the same size, so a mixture
  // equals neither, though its length would not give it away.
  const std::string a = MapFileText(0, 0, {}, '.'), b = MapFileText(1, 0, {}, '#');
  WriteFileBytes("map.txt", a);
  for (int round = 0; round < 20; ++round) {
    ChildEnd end = RunChild(
        [] {
          MapFileName.Assign("map.txt");
          // k flips between 0 and 1, and fill and score change together before each save, so a
          // finished save is exactly a or b. The loop ends only by the kill.
          for (int k = 0;; k ^= 1) {
            std::memset(Map, k ? '#' : '.', sizeof Map);
            MinScore = static_cast<int16_t>(k);
            WriteMapFile(0);
          }
        },
        [round](pid_t pid) {
          // Each round kills it at another point of its saves.
          usleep(static_cast<useconds_t>(1000 + round * 700));
          kill(pid, SIGKILL);
        });
    // Death by this signal shows the child was still saving and had not stopped on an error of its
    // own.
    EXPECT_EQ(end.Signal, SIGKILL);
    std::string now = ReadFileBytes("map.txt");
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

// Small file systems of our own, where the machine lets us mount them.
class MountedTest : public MapFileTest {
 protected:
  std::string Mount;
  // False when the mount is refused, as it is without the needed rights; the tests then skip
  // themselves.
  bool TryMount(const char* options) {
    Mount = Dir.Path + "/mnt";
    mkdir(Mount.c_str(), 0755);
    return mount("tmpfs", Mount.c_str(), "tmpfs", 0, options) == 0;
  }
  void TearDown() override {
    // Mount stays empty if TryMount was not called. TearDown runs before the members are
    // destroyed, so the file system is gone before Dir is.
    if (!Mount.empty()) umount(Mount.c_str());
  }
};

TEST_F(MountedTest, FullDiskGives101AndKeepsTheEarlierFile) {
  if (!TryMount("size=8k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteFileBytes(Mount + "/map.txt", "earlier");
  // With 4 KiB pages the short map takes one page and the filler the other, which uses up the 8
  // KiB and leaves no room for new data.
  WriteFileBytes(Mount + "/filler", std::string(4096, 'f'));
  std::string name = Mount + "/map.txt";
  // Static, so that the lambda can use it without capturing anything.
  static std::string target;
  target = name;
  ChildEnd r = RunChild([] { SaveAs(target.c_str()); });
  ExpectRunError(r, "101", AtSaveWrite);
  EXPECT_EQ(ReadFileBytes(name), "earlier");
}

TEST_F(MountedTest, ReadOnlyFileSystemGives150) {
  if (!TryMount("size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteFileBytes(Mount + "/map.txt", "earlier");
  // The remount has to follow the write above, since nothing can be created here afterwards.
  ASSERT_EQ(mount("tmpfs", Mount.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  static std::string existing, fresh;
  existing = Mount + "/map.txt";
  fresh = Mount + "/new.txt";
  ExpectRunError(RunChild([] { SaveAs(existing.c_str()); }), "150", AtSaveCreate);
  // A new name stops at the same place as an existing one, so the error does not depend on there
  // being a file to replace.
  ExpectRunError(RunChild([] { SaveAs(fresh.c_str()); }), "150", AtSaveCreate);
  EXPECT_EQ(ReadFileBytes(existing), "earlier");
}
}  // namespace
