// The real program killed with SIGKILL a while after an edit: its recovery
// copy, written while it waited for a key, becomes a rescue copy at the next
// start, with the edit in it as the twin's rescue has it.
#include <csignal>

#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

bool HasRecoveryCopy(const std::string& folder) {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".recovery") return true;
  return false;
}

TEST_F(WindowTest, AnEditSurvivesSigkillInARecoveryCopy) {
  Keys keys = Type("\r5 ");
  Keys twinKeys = keys;
  twinKeys.push_back(Key{0, {ScriptIdle}});
  TwinResult twin = RunTwin(twinKeys, true, true, "map.txt.rescue");
  ASSERT_FALSE(twin.Saved.empty());

  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(RunTwin(keys, true).Screen, "the paint");
  // The copy comes about a second after the paint, while the program waits.
  const std::string folder = RealDir.StatePath + "/vurnmap";
  auto deadline = DeadlineIn(PatienceMs);
  while (!HasRecoveryCopy(folder) && Clock::now() < deadline && !Real.HasEnded()) Pause(PollMs);
  ASSERT_TRUE(HasRecoveryCopy(folder)) << "no recovery copy in " << folder;
  ASSERT_EQ(kill(Real.Pid, SIGKILL), 0);
  EXPECT_EQ(Real.WaitForExit(), -1);
  EXPECT_FALSE(std::filesystem::exists(RealDir.Path + "/map.txt.rescue"));

  ErrorCapture errors;
  Program again;
  again.StderrFd = errors.Fd;
  ASSERT_TRUE(again.Start(RealDir.Path, Server.Name));
  // The start says so once the rescue copy is whole.
  const std::string rescue = RealDir.Path + "/map.txt.rescue";
  const std::string said = "vurnmap: unsaved edits of an ended run kept in " + rescue + "\n";
  deadline = DeadlineIn(PatienceMs);
  while (errors.Text() != said && Clock::now() < deadline && !again.HasEnded()) Pause(PollMs);
  EXPECT_EQ(errors.Text(), said) << "ended " << again.HasEnded() << " code " << again.ExitCode
                                 << " signal " << again.Signal << " out " << again.Stdout;
  EXPECT_EQ(ReadFileBytes(rescue), twin.Saved);
  EXPECT_EQ(ReadFileBytes(RealDir.Path + "/map.txt"), SampleMap());
  EXPECT_FALSE(HasRecoveryCopy(folder));
  ASSERT_EQ(kill(again.Pid, SIGTERM), 0);  // nothing edited: no rescue of its own
  EXPECT_EQ(again.WaitForExit(), -1);
  EXPECT_EQ(errors.Text(), said);
}

}  // namespace
