// The real program in its window, ended in every way while the map holds
// unsaved edits: the same output and exit code as ever, the edits in
// map.txt.rescue as the twin writes them, the map file untouched.
#include <csignal>

#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

struct RescueCase {
  const char* Name;
  const char* Typed;  // after Enter and a paint
  Ending How;
  int Code;  // the exit code, or the signal that ends it
};

const RescueCase RescueCases[] = {
    {"QuitKey", "q", Ending::ByKeys, 0},
    {"ErrorStopAtTheOpenPrompt", "omissing.txt\r", Ending::ByKeys, 2},
    {"BadNumberAtTheSavePrompt", "s12o\r", Ending::ByKeys, 106},
    {"CtrlBreak", "", Ending::CtrlBreak, 255},
    {"Interrupt", "", Ending::Interrupt, 255},
    {"CloseButton", "", Ending::CloseButton, 255},
    {"SIGTERM", "", Ending::Terminate, SIGTERM},
    {"SIGHUP", "", Ending::HangUp, SIGHUP},
};

void PrintTo(const RescueCase& c, std::ostream* out) {
  *out << c.Name;
}

class WindowRescueTest : public WindowTest, public ::testing::WithParamInterface<RescueCase> {
 protected:
  ErrorCapture Errors;
};

TEST_P(WindowRescueTest, KeepsTheEditsAndEndsAsEver) {
  const RescueCase& c = GetParam();
  Keys keys = Type("\r5 ") + Type(c.Typed);
  bool bySignal = EndsBySignal(c.How);
  // The twin ends by a break where the real program gets a signal; its
  // rescue copy is the same. The break waits until every key is read.
  Keys twinKeys = keys;
  if (c.How != Ending::ByKeys) twinKeys.push_back(Key{0, {ScriptIdle}});
  TwinResult twin = RunTwin(twinKeys, true, c.How != Ending::ByKeys, "map.txt.rescue");
  if (!bySignal) {
    ASSERT_EQ(twin.Code, c.Code);
  }
  ASSERT_FALSE(twin.Saved.empty()) << "the twin should keep the edits too";

  Real.StderrFd = Errors.Fd;
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  if (c.How != Ending::ByKeys) {
    ExpectWindowShows(RunTwin(keys, true).Screen, "the paint");
    ASSERT_FALSE(Real.HasEnded()) << "the program ended before it was ended";
    ASSERT_NO_FATAL_FAILURE(EndFromOutside(c.How, Server.Dpy, Win, Real.Pid));
  }
  int code = Real.WaitForExit();
  if (bySignal) {
    ASSERT_EQ(code, -1) << "the program should end by the signal";
    EXPECT_EQ(Real.Signal, c.Code);
    EXPECT_EQ(Real.Stdout, "");
  } else {
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(Real.Stdout, twin.Stdout);
  }
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/map.txt.rescue"), twin.Saved);
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/map.txt"), SampleMap());
  std::string errors = Errors.Text();
  const std::string said = "vurnmap: unsaved edits kept in map.txt.rescue\n";
  // Said once: at the end, or before a load that then stopped the program.
  EXPECT_NE(errors.find(said), std::string::npos) << errors;
  EXPECT_EQ(errors.find(said), errors.rfind(said)) << errors;
}

INSTANTIATE_TEST_SUITE_P(Ends, WindowRescueTest, ::testing::ValuesIn(RescueCases),
                         [](const ::testing::TestParamInfo<RescueCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(WindowTest, AQuitWithoutEditsLeavesNoRescueCopy) {
  ErrorCapture errors;
  Real.StderrFd = errors.Fd;
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r1 q")));  // a clear cell painted clear
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_EQ(Real.Stdout, "");
  EXPECT_EQ(errors.Text(), "");
  EXPECT_FALSE(std::filesystem::exists(RealDir.Path + "/map.txt.rescue"));
}

// Started where there is no map.txt, the editor says which file is missing.
TEST_F(WindowTest, AMissingMapIsNamedOnStandardError) {
  ErrorCapture errors;
  Real.StderrFd = errors.Fd;
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  EXPECT_EQ(Real.WaitForExit(), 2);
  EXPECT_EQ(Real.Stdout, "Runtime error 002 at 1A2C:0046.\r\n");
  EXPECT_EQ(errors.Text(), "vurnmap: map.txt: No such file or directory\n");
}

}  // namespace
