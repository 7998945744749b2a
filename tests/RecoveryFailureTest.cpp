// Every system call of a recovery copy's write made to fail in turn (the
// Nth, for N = 1, 2, ... until none is left to fail), in a child on the
// headless twin: the editor goes on, says once why there is no copy, and the
// state folder holds the earlier copy or the complete new one, nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "os/FileCalls.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

const std::vector<std::string> Rows = {"S", "", "   .."};
// A copy falls due a second after the change, and is written at the first
// wait from then on that finds no keys or marks waiting.
constexpr long JustOverASecond = 1001;

std::string PaintedMap(const std::string& cells) {
  std::vector<std::string> rows = Rows;
  rows.resize(21);
  rows[20] = std::string(31, ' ') + cells;
  return MapFileText(100, 5, rows);
}

long FailAt = 0;
int FailWith = 0;

// The copy's write runs between marks 1 and 2; the child ends at mark 2,
// without its end, and says how many counted calls the write made.
struct Outcome {
  ChildEnd End;
  long Calls = -1;
};

Outcome RunFailing(bool earlierCopy, long n, int err, bool named) {
  FailAt = n;
  FailWith = err;
  ResetProgram();
  HeadlessType("\r2 ");
  if (earlierCopy) {
    HeadlessPause(JustOverASecond);  // the first copy, whole
    HeadlessType("3");
    HeadlessKeys({0, 77, ' '});
  }
  HeadlessMark(1);
  HeadlessPause(JustOverASecond);
  HeadlessMark(2);
  static bool Named;
  Named = named;
  Outcome out;
  out.End = RunChild([] {
    FileCallsWithoutUnnamedFiles(Named);
    HeadlessOnMark = [](int step) {
      if (step == 1) {
        FailFileCallAt(FailAt, FailWith);
        return;
      }
      char line[32];
      int length = std::snprintf(line, sizeof line, "calls %ld\n", FileCallsMade());
      FailFileCallAt(0, 0);
      if (write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) _exit(99);
      _exit(0);
    };
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  std::size_t at = out.End.Stderr.rfind("calls ");
  if (at != std::string::npos) {
    std::sscanf(out.End.Stderr.c_str() + at, "calls %ld", &out.Calls);
    out.End.Stderr.erase(at);
  }
  return out;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename());
  return names;
}

std::string MapOf(const std::string& copy) {
  std::size_t at = copy.find("\n\n");
  return at == std::string::npos ? "" : copy.substr(at + 2);
}

struct FailureCase {
  const char* Name;
  bool EarlierCopy;  // a copy is written before, and the failing write replaces it
  bool Named;        // the new file has a name from the start
};

const FailureCase FailureCases[] = {
    {"first_copy", false, false},
    {"first_copy_with_a_named_new_file", false, true},
    {"copy_over_an_earlier_one", true, false},
    {"copy_over_an_earlier_one_with_a_named_new_file", true, true},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.Name;
}

class RecoveryFailureTest : public testing::TestWithParam<FailureCase> {
 protected:
  ScratchDir Dir;
};

TEST_P(RecoveryFailureTest, EveryFailedCallLeavesTheEarlierCopyOrTheWholeNewOne) {
  const FailureCase& c = GetParam();
  const std::string folder = Dir.StatePath + "/vurnmap";
  const std::string earlier = PaintedMap("#"), wanted = c.EarlierCopy ? PaintedMap("#X") : earlier;
  for (int err : {EIO, ENOSPC, EACCES}) {
    long n = 1;
    for (;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " failing with " + std::strerror(err));
      WriteFileBytes("map.txt", MapFileText(100, 5, Rows));
      Outcome out = RunFailing(c.EarlierCopy, n, err, c.Named);
      ASSERT_EQ(out.End.ExitCode, 0) << "the editor goes on: " << out.End.Stderr;
      ASSERT_GE(out.Calls, 0) << out.End.Stderr;
      std::set<std::string> names = Names(folder);
      ASSERT_LE(names.size(), 1u) << "nothing but the copy is left";
      std::string copy = names.empty() ? "" : ReadFileBytes(folder + "/" + *names.begin());
      if (out.Calls < n) {  // nothing left to fail: the copy is whole
        EXPECT_EQ(MapOf(copy), wanted);
        EXPECT_EQ(out.End.Stderr, "");
        fs::remove_all(folder);
        break;
      }
      if (MapOf(copy) == wanted) {  // a step that may fail: the copy stands
        EXPECT_EQ(out.End.Stderr, "");
      } else {
        if (c.EarlierCopy) {
          EXPECT_EQ(MapOf(copy), earlier) << "the earlier copy, whole";
        } else {
          EXPECT_TRUE(names.empty());
        }
        EXPECT_NE(out.End.Stderr.find("vurnmap: recovery copy "), std::string::npos)
            << out.End.Stderr;
        EXPECT_NE(out.End.Stderr.find(std::strerror(err)), std::string::npos) << out.End.Stderr;
      }
      EXPECT_EQ(ReadFileBytes("map.txt"), MapFileText(100, 5, Rows));
      fs::remove_all(folder);
    }
    EXPECT_GT(n, 4) << "a copy's write makes more calls than that";
  }
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryFailureTest, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return TestCaseName(info.param.Name);
                         });
}  // namespace
