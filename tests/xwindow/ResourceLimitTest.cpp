// The real program under tight resource limits: without room for the
// sound thread it edits silently after one line on standard error; without
// descriptors for the display it says that they ran out.
#include "xwindow/XEnds.h"

using namespace xwindow;

namespace {

class WindowLimitTest : public WindowTest {
 protected:
  ErrorCapture Errors;
};

// As `ulimit -v 40000`: the window opens, a thread's stack does not fit.
TEST_F(WindowLimitTest, NoRoomForTheSoundThreadMeansASilentEditor) {
  if (UnderAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
  Real.StderrFd = Errors.Fd;
  Real.Limits = {{RLIMIT_AS, 40000 * 1024}};
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  Keys keys = Type("\r5 ");
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(RunTwin(keys, true).Screen, "a paint");
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);
  EXPECT_EQ(Errors.Text(),
            "vurnmap: no sound: cannot start its thread: Resource temporarily unavailable\n"
            "vurnmap: unsaved edits kept in map.txt.rescue\n");
}

// As `ulimit -n 5`: the display connection finds no descriptor.
TEST_F(WindowLimitTest, NoDescriptorsForTheDisplayAreNamed) {
  Real.StderrFd = Errors.Fd;
  Real.Limits = {{RLIMIT_NOFILE, 5}};
  WriteFileBytes(RealDir.Path + "/map.txt", SampleMap());
  ASSERT_TRUE(Real.Start(RealDir.Path, Server.Name));
  EXPECT_EQ(Real.WaitForExit(), 1);
  EXPECT_EQ(Errors.Text(), "vurnmap: cannot open a window: too many open files (the limit is 5)\n");
}

}  // namespace
