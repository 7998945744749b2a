// Every system call of a save, a load and a rescue made to fail in turn
// (the Nth, for N = 1, 2, ... until none is left to fail), each in a child
// on the headless twin: the program stops with the number of the failure,
// or goes on where the step may fail (flushing the folder); the earlier file
// stands byte for byte, and nothing is left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "backends/headless/Headless.h"
#include "keep/EndRescue.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FileCalls.h"
#include "os/FileErrors.h"
#include "pc/System.h"
#include "runtime/Process.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
const std::string Earlier = MapFileText(1, 2, {"S", "earlier"});

std::set<std::string> NamesHere() {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename());
  return names;
}

// What a child reports after its body: how many calls were counted, and
// whether the map in memory is still the one it held before.
struct Outcome {
  ChildEnd End;
  long Calls = -1;
  bool MapKept = false;
};

// The body runs on the twin with the Nth counted call failing with `err`;
// the child then says on standard error how many calls it made.
Outcome RunFailing(void (*prepare)(), void (*body)(), long n, int err, bool named = false) {
  static void (*Prepare)();
  static void (*Body)();
  static long N;
  static int Err;
  static bool Named;
  Named = named;
  Prepare = prepare;
  Body = body;
  N = n;
  Err = err;
  Outcome out;
  out.End = RunChild([] {
    OpenPlatform();
    ResetProgram();
    FileCallsWithoutUnnamedFiles(Named);
    Prepare();
    MapGrid before;
    std::memcpy(before, Map, sizeof Map);
    FailFileCallAt(N, Err);
    int code = HeadlessRun(Body);
    long calls = FileCallsMade();
    FailFileCallAt(0, 0);
    char line[64];
    int length = std::snprintf(line, sizeof line, "calls %ld kept %d\n", calls,
                               std::memcmp(before, Map, sizeof Map) == 0);
    if (write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) _exit(99);
    _exit(code & 0xFF);
  });
  std::size_t at = out.End.Stderr.rfind("calls ");
  if (at != std::string::npos) {
    int kept = 0;
    std::sscanf(out.End.Stderr.c_str() + at, "calls %ld kept %d", &out.Calls, &kept);
    out.MapKept = kept != 0;
    out.End.Stderr.erase(at);
  }
  return out;
}

const int Errors[] = {EIO, ENOSPC, EACCES};

// One line on standard error that names the file.
bool OneLineAbout(const std::string& name, const std::string& text) {
  std::string start = "vurnmap: " + name + ": ";
  return text.compare(0, start.size(), start) == 0 && text.find('\n') == text.size() - 1;
}

void NewMap() {
  std::memset(Map, '#', sizeof Map);
  MinScore = 7;
  MapFileName.Assign("map.txt");
}

void Save() {
  WriteMapFile(3);
}

const std::string Saved = MapFileText(7, 3, {}, '#');

struct SaveWayCase {
  const char* Name;
  void (*Prepare)();  // in the scratch folder, before the loop
  bool Named;         // the new file has a name from the start
};

const SaveWayCase SaveWays[] = {
    {"beside_and_renamed", [] { WriteFileBytes("map.txt", Earlier); }, false},
    {"beside_with_a_name_and_renamed", [] { WriteFileBytes("map.txt", Earlier); }, true},
    {"in_place_for_two_links",
     [] {
       WriteFileBytes("map.txt", Earlier + Earlier);  // longer than the new map: cut at the end
       ASSERT_EQ(link("map.txt", "other.txt"), 0);
     },
     false},
    {"in_place_growing",
     [] {
       WriteFileBytes("map.txt", "short\r\n");
       ASSERT_EQ(link("map.txt", "other.txt"), 0);
     },
     false},
    {"a_new_name", [] {}, false},
};

void PrintTo(const SaveWayCase& c, std::ostream* out) {
  *out << c.Name;
}

class SaveFailureTest : public testing::TestWithParam<SaveWayCase> {
 protected:
  ScratchDir Dir;
};

TEST_P(SaveFailureTest, EveryFailedCallStopsWithItsNumberAndLeavesTheEarlierFile) {
  GetParam().Prepare();
  bool existed = std::filesystem::exists("map.txt");
  std::string earlier = existed ? ReadFileBytes("map.txt") : "";
  std::set<std::string> before = NamesHere();
  for (int err : Errors) {
    long n = 1;
    for (;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " failing with " + std::strerror(err));
      Outcome out = RunFailing(NewMap, Save, n, err, GetParam().Named);
      ASSERT_GE(out.Calls, 0) << out.End.Stderr;
      if (out.Calls < n) {  // nothing left to fail: the save is whole
        EXPECT_EQ(out.End.ExitCode, 0);
        EXPECT_EQ(ReadFileBytes("map.txt"), Saved);
        break;
      }
      if (out.End.ExitCode == 0) {  // a step that may fail: the save stands
        EXPECT_EQ(ReadFileBytes("map.txt"), Saved);
        EXPECT_EQ(out.End.Stderr, "");
      } else {
        EXPECT_EQ(out.End.ExitCode, FileErrorNumber(err, nullptr)) << out.End.Stderr;
        // The system's reason, or the save's own where a refused check means
        // more ("the file cannot be read to be kept whole").
        EXPECT_TRUE(out.End.Stderr ==
                        std::string("vurnmap: map.txt: ") + std::strerror(err) + "\n" ||
                    (err == EACCES && OneLineAbout("map.txt", out.End.Stderr)))
            << out.End.Stderr;
        if (existed) {
          EXPECT_EQ(ReadFileBytes("map.txt"), earlier) << "the earlier file, byte for byte";
        } else {
          EXPECT_FALSE(std::filesystem::exists("map.txt"));
        }
      }
      if (std::filesystem::exists("other.txt")) {
        EXPECT_EQ(ReadFileBytes("other.txt"), ReadFileBytes("map.txt")) << "one file, two names";
      }
      std::set<std::string> after = NamesHere();
      if (!existed) after.erase("map.txt");
      EXPECT_EQ(after, before) << "nothing is left beside it";
      // Back to the earlier file for the next round.
      if (existed) {
        WriteFileBytes("map.txt", earlier);
      } else {
        std::filesystem::remove("map.txt");
      }
    }
    EXPECT_GT(n, 5) << "a save makes more calls than that";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SaveFailureTest, testing::ValuesIn(SaveWays),
                         [](const testing::TestParamInfo<SaveWayCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(LoadFailureTest, EveryFailedCallStopsWithItsNumberAndKeepsTheMapInMemory) {
  ScratchDir dir;
  WriteFileBytes("map.txt", Earlier);
  for (int err : Errors) {
    long n = 1;
    for (;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " failing with " + std::strerror(err));
      Outcome out = RunFailing(
          [] {
            std::memset(Map, '#', sizeof Map);
            MapFileName.Assign("map.txt");
          },
          LoadMap, n, err);
      ASSERT_GE(out.Calls, 0) << out.End.Stderr;
      if (out.Calls < n) {
        EXPECT_EQ(out.End.ExitCode, 0);
        EXPECT_FALSE(out.MapKept) << "the whole map was read";
        break;
      }
      EXPECT_EQ(out.End.ExitCode, FileErrorNumber(err, nullptr));
      EXPECT_EQ(out.End.Stderr, std::string("vurnmap: map.txt: ") + std::strerror(err) + "\n");
      EXPECT_TRUE(out.MapKept) << "a load that stops leaves the map as it was";
      EXPECT_EQ(ReadFileBytes("map.txt"), Earlier);
      EXPECT_EQ(NamesHere(), std::set<std::string>{"map.txt"});
    }
    EXPECT_GE(n, 3) << "open, read, close";
  }
}

// The rescue at a quit with unsaved edits, beside an earlier rescue.
class RescueFailureTest : public testing::TestWithParam<bool> {};

TEST_P(RescueFailureTest, EveryFailedCallIsSaidAndLeavesTheEarlierRescue) {
  ScratchDir dir;
  WriteFileBytes("map.txt", Earlier);
  WriteFileBytes("map.txt.rescue", "an earlier rescue");
  // The second number as the map's file has it.
  const std::string rescued = MapFileText(1, 2, {"#", "earlier"});
  for (int err : Errors) {
    long n = 1;
    for (;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " failing with " + std::strerror(err));
      Outcome out = RunFailing(
          [] {
            KeepUnsavedEditsAtEnd();
            MapFileName.Assign("map.txt");
            LoadMap();
            Map[0][0] = '#';
          },
          [] { EndProgram(0); }, n, err, GetParam());
      ASSERT_GE(out.Calls, 0) << out.End.Stderr;
      EXPECT_EQ(out.End.ExitCode, 0) << "the end stays as it was";
      EXPECT_EQ(ReadFileBytes("map.txt"), Earlier);
      EXPECT_EQ(ReadFileBytes("map.txt.rescue"), "an earlier rescue");
      if (out.Calls < n) {
        EXPECT_EQ(out.End.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue.1\n");
        EXPECT_EQ(ReadFileBytes("map.txt.rescue.1"), rescued);
        std::filesystem::remove("map.txt.rescue.1");
        break;
      }
      std::set<std::string> names = NamesHere();
      if (names.count("map.txt.rescue.1")) {  // a step that may fail: the copy stands
        EXPECT_EQ(ReadFileBytes("map.txt.rescue.1"), rescued);
        EXPECT_EQ(out.End.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue.1\n");
        std::filesystem::remove("map.txt.rescue.1");
      } else {
        EXPECT_NE(out.End.Stderr.find("vurnmap: unsaved edits could not be kept in map.txt.rescue"),
                  std::string::npos)
            << out.End.Stderr;
        EXPECT_NE(out.End.Stderr.find(std::strerror(err)), std::string::npos) << out.End.Stderr;
      }
      EXPECT_EQ(NamesHere(), (std::set<std::string>{"map.txt", "map.txt.rescue"}))
          << "nothing is left beside it";
    }
    EXPECT_GT(n, 5) << "a rescue makes more calls than that";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RescueFailureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "named_new_file" : "unnamed_new_file";
                         });
}  // namespace
