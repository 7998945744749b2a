// The run-time error stop's message: its number and a code location that
// names the failed test and stays the same from run to run and build to build.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "backends/headless/Headless.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/TextScreen.h"
#include "runtime/RunError.h"
#include "support/TestSupport.h"

namespace {
// Provokes run-time error stops and compares the exit code and the whole standard output with
// fixed values. A table pairs each expected message with a body that runs into the stop, and one
// parameterized test runs each body twice through HeadlessRun, resetting the program before each
// run. A separate test asks StopLocation for the listed sites and demands that no two give the
// same segment and offset.
struct StopCase {
  const char* Name;
  void (*Body)();
  const char* Message;  // all that standard output gets
  int ExitCode;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.Name << ": " << QuotedBytes(c.Message);
}

const StopCase StopCases[] = {
    {"missing map file",
     [] {
       MapFileName.Assign("none.txt");
       LoadMap();
     },
     "Runtime error 002 at 1A2C:0046.\r\n", 2},
    {"bad first number",
     [] {
       // The file opens, but the x breaks off its first number, so the stop comes at 0048 rather
       // than at the missing file's 0046.
       WriteFileBytes("bad.txt", "12x 0\r\n");
       MapFileName.Assign("bad.txt");
       LoadMap();
     },
     "Runtime error 106 at 1A2C:0048.\r\n", 106},
    {"bad typed number",
     [] {
       HeadlessType("-\r");
       ReadLineInteger();
     },
     "Runtime error 106 at 1E82:00D9.\r\n", 106},
    {"save into a missing directory",
     [] {
       MapFileName.Assign("nodir/map.txt");
       WriteMapFile(0);
     },
     "Runtime error 003 at 1A2C:006D.\r\n", 3},
    {"save to a full device",
     [] {
       // This Linux device opens for writing and then fails the write for lack of space, so the
       // save gets past 006D, where the missing directory stops it.
       MapFileName.Assign("/dev/full");
       WriteMapFile(0);
     },
     "Runtime error 101 at 1A2C:0072.\r\n", 101},
};

class StopLocationTest : public testing::TestWithParam<StopCase> {
 protected:
  ScratchDir Dir;
  void SetUp() override { ResetProgram(); }
};

TEST_P(StopLocationTest, PrintsItsFixedLocation) {
  const StopCase& c = GetParam();
  for (int run = 0; run < 2; ++run) {  // the same on every run
    ResetProgram();
    EXPECT_EQ(HeadlessRun(c.Body), c.ExitCode);
    // Equality in the second run also needs the first run's output gone, since two messages would
    // not equal one.
    EXPECT_EQ(std::string(HeadlessStdout.begin(), HeadlessStdout.end()), c.Message)
        << "run " << run;
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, StopLocationTest, testing::ValuesIn(StopCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST(StopSites, EachSiteHasALocationOfItsOwn) {
  const StopSite sites[] = {StopSite::MapOpen,    StopSite::MapRead,     StopSite::MapNumber,
                            StopSite::MapClose,   StopSite::SaveCreate,  StopSite::SaveWrite,
                            StopSite::SaveCommit, StopSite::TypedNumber, StopSite::NewMapFolder,
                            StopSite::LevelFolder};
  std::set<std::pair<int, int>> seen;
  for (StopSite site : sites) {
    CodeLocation at = StopLocation(site);
    // Sites may share a segment as long as their offsets differ; insert reports false only when
    // the whole pair was seen before.
    EXPECT_TRUE(seen.insert({at.Segment, at.Offset}).second)
        << "site " << static_cast<int>(site) << " shares its location";
  }
}
}  // namespace
