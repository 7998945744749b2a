// The window title on the headless twin: the current map file's name,
// " *" while the map holds edits that are not in that file, and the
// cursor's cell while the key loop runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "map/MapModel.h"
#include "pc/System.h"
#include "support/TestSupport.h"

namespace {

struct TitleCase {
  const char* Name;
  const char* StartFile;  // the command line's FILE; nullptr for none
  const char* Typed;      // CR stands for Enter
  const char* Title;
  int Code;              // how the run ends
  bool Desktop = false;  // started from the desktop (or as the page)
};

// Found by googletest through the argument's type, so a failing case prints its name instead of
// its raw bytes.
void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.Name;
}

constexpr int Waiting = HeadlessKeysRanOut;

// While the key loop runs, the title ends with the cursor's cell as x,y
// from 0; the loop starts it at 31,20.
const TitleCase TitleCases[] = {
    {"before the wait for Enter", nullptr, "", "VURN map maker - map.txt", Waiting},
    {"after the first load", nullptr, "\r", "VURN map maker - map.txt - 31,20", Waiting},
    {"the file from the command line", "level.txt", "\r", "VURN map maker - level.txt - 31,20",
     Waiting},
    {"a missing file is named until the stop", "gone.txt", "\r", "VURN map maker - gone.txt", 2},
    {"a paint that changes a cell", nullptr, "\r2 ", "VURN map maker - map.txt * - 31,20", Waiting},
    {"a paint of the code the cell holds", nullptr, "\r ", "VURN map maker - map.txt - 31,20",
     Waiting},
    {"painting back what was there", nullptr, "\r2 1 ", "VURN map maker - map.txt - 31,20",
     Waiting},
    {"continuous painting marks at once", nullptr, "\r2z", "VURN map maker - map.txt * - 31,20",
     Waiting},
    {"a reload drops the edits", nullptr, "\r2 r", "VURN map maker - map.txt - 0,1", Waiting},
    {"a save names the new file", nullptr, "\r2 s1\r2\rnew.txt\r",
     "VURN map maker - new.txt - 31,20", Waiting},
    {"an edit after a save", nullptr, "\r2 s1\r2\rnew.txt\r3 ",
     "VURN map maker - new.txt * - 31,20", Waiting},
    {"an open names the opened file", nullptr, "\r2 oother.txt\r",
     "VURN map maker - other.txt - 0,1", Waiting},
    {"the name typed with its blanks", nullptr, "\rs1\r2\r a b \r",
     "VURN map maker -  a b  - 31,20", Waiting},
    {"a save to standard output keeps the mark", nullptr, "\r2 s1\r2\r\r",
     "VURN map maker - (standard input/output) * - 31,20", Waiting},
    {"a save to standard output of no edits", nullptr, "\rs1\r2\r\r",
     "VURN map maker - (standard input/output) - 31,20", Waiting},
    {"a save to standard output then to a file", nullptr, "\r2 s1\r2\r\rs1\r2\rnew.txt\r",
     "VURN map maker - new.txt - 31,20", Waiting},
    {"a quit leaves the title as it was", nullptr, "\r2 q", "VURN map maker - map.txt * - 31,20",
     0},
    {"the cursor's cell after moves", nullptr, "\rKKKKPPPPPPPPPPPPP",
     "VURN map maker - map.txt - 27,33", Waiting},
    {"the cursor at the far corner", nullptr,
     "\rMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMPPPPPPPPPPPPPPPPPPPPPP",
     "VURN map maker - map.txt - 63,39", Waiting},
    {"the cursor at the near corner", nullptr,
     "\rKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKHHHHHHHHHHHHHHHHHHHHHH", "VURN map maker - map.txt - 0,0",
     Waiting},
    // From the desktop the title says what the banner waits for, until Enter.
    {"the desktop's banner waits for Enter", nullptr, "", "VURN map maker - press Enter", Waiting,
     true},
    {"the desktop's text after the banner", nullptr, "typed", "VURN map maker - press Enter",
     Waiting, true},
    {"the desktop's title after Enter", nullptr, "\r", "VURN map maker - map.txt - 31,20", Waiting,
     true},
    {"the desktop's missing file is named at the stop", "gone.txt", "\r",
     "VURN map maker - gone.txt", 2, true},
    // There an empty name at the save prompt keeps the file's name.
    {"the desktop's save under an empty name", nullptr, "\r2 s1\r2\r\r",
     "VURN map maker - map.txt - 31,20", Waiting, true},
    {"the desktop's save of the file from the command line", "level.txt", "\r2 s1\r2\r\r",
     "VURN map maker - level.txt - 31,20", Waiting, true},
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {
 protected:
  ScratchDir Dir;
  // Static because the run takes a plain function pointer, whose lambda can capture nothing.
  static inline std::string StartFile;
};

TEST_P(WindowTitle, NamesTheFileAndMarksEdits) {
  const TitleCase& c = GetParam();
  std::string map = MapFileText(10, 3, {"##", "S"});
  WriteFileBytes("map.txt", map);
  WriteFileBytes("level.txt", map);
  WriteFileBytes("other.txt", map);
  ResetProgram();
  DesktopMode = c.Desktop;
  HeadlessType(c.Typed);
  StartFile = c.StartFile ? c.StartFile : "";
  // A save to standard output writes to fd 1 itself: away from the report.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  int code = c.StartFile ? HeadlessRun(+[] { ProgramMain(StartFile); })
                         : HeadlessRun(+[] { ProgramMain(); });
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);
  EXPECT_EQ(code, c.Code);
  EXPECT_EQ(HeadlessTitle, c.Title);
}

// Test names allow only letters, digits and underscores and must be unique, so the case names pass
// through TestCaseName.
INSTANTIATE_TEST_SUITE_P(Cases, WindowTitle, ::testing::ValuesIn(TitleCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

}  // namespace
