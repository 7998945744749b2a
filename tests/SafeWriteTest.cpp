// The safe writer on its own, as the rescue and other copies use it: the
// mode asked for whatever the umask, a replaced file whole, a name taken
// only while free, and nothing left behind by a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "os/SafeWrite.h"
#include "support/TestSupport.h"

namespace {
const uint8_t Bytes[] = "new bytes\r\n";
constexpr long Size = sizeof Bytes - 1;

std::set<std::string> NamesHere() {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename());
  return names;
}

mode_t ModeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SafeWriteTest, WritesTheModeAskedForWhateverTheUmask) {
  ScratchDir dir;
  mode_t mask = umask(0077);
  for (mode_t mode : {0600, 0640, 0664}) {
    SafeLook look;
    look.Mode = mode;
    EXPECT_EQ(WriteFileSafely("copy.txt", Bytes, Size, look), 0);
    EXPECT_EQ(ModeOf("copy.txt"), mode);
  }
  umask(mask);
  EXPECT_EQ(ReadFileBytes("copy.txt"), "new bytes\r\n");
  EXPECT_EQ(NamesHere(), std::set<std::string>{"copy.txt"});
}

TEST(SafeWriteTest, ReplacesAFileAndALinkItselfNeverItsTarget) {
  ScratchDir dir;
  WriteFileBytes("target.txt", "earlier");
  symlink("target.txt", "copy.txt");
  EXPECT_EQ(WriteFileSafely("copy.txt", Bytes, Size, SafeLook{}), 0);
  EXPECT_EQ(ReadFileBytes("target.txt"), "earlier");
  struct stat st;
  ASSERT_EQ(lstat("copy.txt", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFileBytes("copy.txt"), "new bytes\r\n");
}

TEST(SafeWriteTest, ACommitToANewNameRefusesATakenOneAndTriesAnother) {
  ScratchDir dir;
  WriteFileBytes("a", "earlier a");
  SafeWrite w{};
  ASSERT_EQ(SafeWriteOpen(w, "a", SafeLook{}), 0);
  ASSERT_EQ(SafeWriteBytes(w, Bytes, Size), 0);
  EXPECT_EQ(SafeWriteCommitNew(w, "a"), EEXIST);
  EXPECT_EQ(SafeWriteCommitNew(w, "b"), 0);
  EXPECT_EQ(ReadFileBytes("a"), "earlier a");
  EXPECT_EQ(ReadFileBytes("b"), "new bytes\r\n");
  EXPECT_EQ(NamesHere(), (std::set<std::string>{"a", "b"}));
}

TEST(SafeWriteTest, AFailureSaysWhyAndLeavesNothing) {
  ScratchDir dir;
  EXPECT_EQ(WriteFileSafely("nofolder/copy.txt", Bytes, Size, SafeLook{}), ENOENT);
  std::filesystem::create_directory("afolder");
  EXPECT_EQ(WriteFileSafely("afolder", Bytes, Size, SafeLook{}), EISDIR);
  EXPECT_EQ(NamesHere(), std::set<std::string>{"afolder"});
  EXPECT_TRUE(std::filesystem::is_empty("afolder"));
}

TEST(SafeWriteTest, AnUnfinishedWriteIsDroppedWithoutATrace) {
  ScratchDir dir;
  WriteFileBytes("copy.txt", "earlier");
  SafeWrite w{};
  ASSERT_EQ(SafeWriteOpen(w, "copy.txt", SafeLook{}), 0);
  ASSERT_EQ(SafeWriteBytes(w, Bytes, Size), 0);
  SafeWriteDrop(w);
  EXPECT_EQ(ReadFileBytes("copy.txt"), "earlier");
  EXPECT_EQ(NamesHere(), std::set<std::string>{"copy.txt"});
}
}  // namespace
