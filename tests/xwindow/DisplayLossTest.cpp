// The display going away under the real program with an edit unsaved: the
// X server killed, or the program's connection killed by another client
// (as `xdotool windowkill` does). The program keeps the edit in the rescue
// copy, says what happened in one line and ends with exit code 1.
#include <csignal>

#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

constexpr int LostDisplayExitCode = 1;  // as without a display at start

enum class Loss { ServerKilled, ClientKilled, WindowDestroyed };

struct LossCase {
  const char* Name;
  Loss How;
  const char* Said;  // the line before the rescue's
};

const LossCase LossCases[] = {
    {"ServerKilled", Loss::ServerKilled, "vurnmap: the connection to the display was lost\n"},
    {"ClientKilled", Loss::ClientKilled, "vurnmap: the connection to the display was lost\n"},
    {"WindowDestroyed", Loss::WindowDestroyed, ""},
};

void PrintTo(const LossCase& c, std::ostream* out) {
  *out << c.Name;
}

class DisplayLossTest : public WindowTest, public ::testing::WithParamInterface<LossCase> {
 protected:
  ErrorCapture Errors;
  XServer Own;  // killed by the test: never the suite's shared server
  void SetUp() override {
    std::string why = Own.Start();
    ASSERT_EQ(why, "");
    Swap();
  }
  void TearDown() override { Swap(); }
  void Swap() {
    std::swap(Server.Pid, Own.Pid);
    std::swap(Server.Dpy, Own.Dpy);
    std::swap(Server.Name, Own.Name);
  }
};

TEST_P(DisplayLossTest, KeepsTheEditsAndEndsWithOne) {
  const LossCase& c = GetParam();
  Keys keys = Type("\r5 ");
  Keys twinKeys = keys;
  twinKeys.push_back(Key{0, {ScriptIdle}});
  TwinResult twin = RunTwin(twinKeys, true, true, "map.txt.rescue");
  ASSERT_FALSE(twin.Saved.empty());

  Real.StderrFd = Errors.Fd;
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(RunTwin(keys, true).Screen, "the paint");
  ASSERT_FALSE(Real.HasEnded());
  switch (c.How) {
    case Loss::ServerKilled:
      // The test's own connection dies with the server: it is dropped
      // unclosed, as closing it would only end the test by Xlib's handler.
      // Killed by SIGTERM, the server still drops every connection at once,
      // and removes its lock and socket in /tmp, which SIGKILL would leave.
      Server.Dpy = nullptr;
      Server.Stop();
      break;
    case Loss::ClientKilled:
      XKillClient(Server.Dpy, Win);
      XSync(Server.Dpy, False);
      break;
    case Loss::WindowDestroyed:
      // The program's next request about its window fails.
      XDestroyWindow(Server.Dpy, Win);
      XSync(Server.Dpy, False);
      break;
  }
  EXPECT_EQ(Real.WaitForExit(), LostDisplayExitCode);
  EXPECT_EQ(Real.Stdout, "");
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/map.txt.rescue"), twin.Saved);
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/map.txt"), SampleMap());
  std::string errors = Errors.Text();
  if (c.How == Loss::WindowDestroyed) {
    // The request and the reason are the server's words.
    EXPECT_TRUE(
        std::regex_match(errors, std::regex("vurnmap: the display refused a request: [^\n]+\n"
                                            "vurnmap: unsaved edits kept in map\\.txt\\.rescue\n")))
        << errors;
  } else {
    EXPECT_EQ(errors, std::string(c.Said) + "vurnmap: unsaved edits kept in map.txt.rescue\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Losses, DisplayLossTest, ::testing::ValuesIn(LossCases),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
