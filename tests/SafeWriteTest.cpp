// The safe writer on its own, as the rescue and other copies use it: the
// mode asked for whatever the umask, a replaced file whole, a name taken
// only while free, and nothing left behind by a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "os/FileCalls.h"
#include "os/SafeWrite.h"
#include "support/TestSupport.h"

namespace {
// Checks the file writers on a real file system by contents, permission bits, errno results and
// the names left in a scratch folder. Each test makes its own ScratchDir and uses relative names,
// so a listing of the folder shows any temporary file that stayed behind. The first tests go
// through SafeWrite, in one call or in steps: open, bytes, then a commit or a drop. The others go
// through WriteWholeFile, where a link, a fifo or a closed folder decides how the bytes arrive,
// and the last makes its file calls fail one by one.
const uint8_t Bytes[] = "new bytes\r\n";
// The array is 12 bytes with the literal's closing zero, which must not reach the file: 11 are
// written.
constexpr long Size = sizeof Bytes - 1;

std::set<std::string> NamesHere() {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename());
  return names;
}

// Follows links, and gives 0 for a name that cannot be looked up, which none of the expected modes
// equals.
mode_t ModeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SafeWriteTest, WritesTheModeAskedForWhateverTheUmask) {
  ScratchDir dir;
  // Under this umask a plain create with 0664 would give 0600. The umask belongs to the whole
  // process, so it is put back before the test ends.
  mode_t mask = umask(0077);
  for (mode_t mode : {0600, 0640, 0664}) {
    SafeLook look;
    look.Mode = mode;
    EXPECT_EQ(WriteFileSafely("copy.txt", Bytes, Size, look), 0);
    // From the second round on the file exists already, so this also shows that the mode asked for
    // wins over the old one: 0600 becomes 0640.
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
  // lstat looks at the name itself; stat would follow a link that had stayed and report a regular
  // file all the same.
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
  // The open accepted the taken name; only this commit refuses it. The refusal keeps the written
  // bytes, so the same write can still be committed as "b".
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
  // The listing above sees only the outer folder, so a temporary file left inside "afolder" needs
  // a look of its own.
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

// ---- A whole file: a program's output, a first copy ----

struct WholeCase {
  const char* Name;
  bool NewName;
  const char* Before;  // what stands at "out.txt" first: "" nothing, "file", "link", "fifo"
  int Error;
  // Read through the name, so in the link cases these are the target's bytes.
  const char* After;  // the bytes of "out.txt" after
};

const WholeCase WholeCases[] = {
    {"ANewFile", false, "", 0, "new bytes\r\n"},
    {"ReplacesAFile", false, "file", 0, "new bytes\r\n"},
    {"ReplacesALinksTargetAndKeepsTheLink", false, "link", 0, "new bytes\r\n"},
    {"FirstCopyToAFreeName", true, "", 0, "new bytes\r\n"},
    {"FirstCopyNeverReplacesAFile", true, "file", EEXIST, "earlier"},
    {"FirstCopyNeverFollowsALink", true, "link", EEXIST, "earlier"},
};

class WholeFileTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeFileTest, WritesTheWholeFileOrNothing) {
  const WholeCase& c = GetParam();
  ScratchDir dir;
  std::string before = c.Before;
  std::set<std::string> names = {"out.txt"};
  if (before == "file") WriteFileBytes("out.txt", "earlier");
  if (before == "link") {
    WriteFileBytes("target.txt", "earlier");
    ASSERT_EQ(symlink("target.txt", "out.txt"), 0);
    names.insert("target.txt");
  }
  WholeFile how;
  how.NewName = c.NewName;
  EXPECT_EQ(WriteWholeFile("out.txt", Bytes, Size, how), c.Error);
  EXPECT_EQ(ReadFileBytes("out.txt"), c.After);
  struct stat st;
  ASSERT_EQ(lstat("out.txt", &st), 0);
  // Whether the write succeeds or is refused, a link must still be a link and a file a file.
  EXPECT_EQ(S_ISLNK(st.st_mode), before == "link");
  EXPECT_EQ(NamesHere(), names);
}

INSTANTIATE_TEST_SUITE_P(Files, WholeFileTest, testing::ValuesIn(WholeCases),
                         [](const testing::TestParamInfo<WholeCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(WholeFileModeTest, ANewFileHasItsModeLessTheUmaskAReplacedOneKeepsItsOwn) {
  ScratchDir dir;
  mode_t mask = umask(027);
  WholeFile fresh;
  fresh.NewMode = 0644;
  EXPECT_EQ(WriteWholeFile("new.txt", Bytes, Size, fresh), 0);
  // 0644 less 027 leaves 0640: the group's read bit stays and the others' goes.
  EXPECT_EQ(ModeOf("new.txt"), 0640u);
  WriteFileBytes("old.txt", "earlier");
  // The others' read bit is one that the umask 027 would clear, so 0604 can come out only if the
  // old mode is kept.
  chmod("old.txt", 0604);
  EXPECT_EQ(WriteWholeFile("old.txt", Bytes, Size, WholeFile{}), 0);
  umask(mask);
  EXPECT_EQ(ModeOf("old.txt"), 0604u);
  EXPECT_EQ(ReadFileBytes("old.txt"), "new bytes\r\n");
}

TEST(WholeFileModeTest, AFifoIsWrittenAsItIsNeverReplaced) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // The reader must be there first, as opening a fifo for writing waits for one. O_NONBLOCK lets
  // this open return with no writer yet.
  int reader = open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteWholeFile("pipe", Bytes, Size, WholeFile{}), 0);
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), Size);
  close(reader);
  EXPECT_STREQ(got, "new bytes\r\n");
  struct stat st;
  ASSERT_EQ(lstat("pipe", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(NamesHere(), std::set<std::string>{"pipe"});
}

TEST(WholeFileModeTest, AFolderThatTakesNoNewFileHasItsWritableFileWrittenInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  ScratchDir dir;
  std::filesystem::create_directory("shut");
  WriteFileBytes("shut/out.txt", "earlier");
  // The owner may still enter and list the folder but not create a name in it, while the file
  // inside stays writable by its own mode.
  chmod("shut", 0500);
  EXPECT_EQ(WriteWholeFile("shut/out.txt", Bytes, Size, WholeFile{}), 0);
  WholeFile first;
  first.NewName = true;
  EXPECT_EQ(WriteWholeFile("shut/new.txt", Bytes, Size, first), EACCES);
  // Put back so that the folder's contents can be removed again.
  chmod("shut", 0700);
  EXPECT_EQ(ReadFileBytes("shut/out.txt"), "new bytes\r\n");
  EXPECT_FALSE(std::filesystem::exists("shut/new.txt"));
}

// Every counted call of a whole write made to fail in turn, with and
// without unnamed files: the earlier file (or none) stands, or the write
// succeeded whole (a failed flush of the folder is no failure of the file),
// and nothing is left beside it.
class WholeFileFailureTest : public testing::TestWithParam<std::tuple<bool, bool, bool>> {};

TEST_P(WholeFileFailureTest, EachFailedCallLeavesTheEarlierFileOrTheWholeNewOne) {
  auto [newName, earlier, unnamed] = GetParam();
  ScratchDir dir;
  FileCallsWithoutUnnamedFiles(!unnamed);
  WholeFile how;
  how.NewName = newName;
  long n = 1;
  // Round n makes the n-th call fail. If a write made six calls, rounds 1 to 6 would each break
  // one, and round 7 would break none and end the loop.
  for (;; ++n) {
    // Each round needs the same start, since the round before may have replaced or created the
    // file.
    if (earlier)
      WriteFileBytes("out.txt", "earlier");
    else
      std::filesystem::remove("out.txt");
    FailFileCallAt(n, EIO);
    int err = WriteWholeFile("out.txt", Bytes, Size, how);
    long made = FileCallsMade();
    // Turned off before the checks, and after the count is taken, so that a failure still pending
    // cannot hit later file calls.
    FailFileCallAt(0, 0);
    std::set<std::string> names;
    if (earlier || err == 0) names.insert("out.txt");
    EXPECT_EQ(NamesHere(), names) << "call " << n;
    if (made < n) {  // nothing failed: the write is whole
      EXPECT_EQ(err, newName && earlier ? EEXIST : 0);
      break;
    }
    // A first copy onto a taken name never replaces it, so there the earlier bytes are expected
    // whatever the result was.
    bool replaced = err == 0 && !(newName && earlier);
    if (replaced || earlier) {
      EXPECT_EQ(ReadFileBytes("out.txt"), replaced ? "new bytes\r\n" : "earlier") << "call " << n;
    }
    // With a taken name the error may be EEXIST or the injected EIO, so it is left open.
    if (err != 0 && !(newName && earlier)) {
      EXPECT_EQ(err, EIO) << "call " << n;
    }
  }
  FileCallsWithoutUnnamedFiles(false);
  // Ending at 5 or more means that at least four calls were made to fail; otherwise the loop could
  // pass with next to nothing tested.
  EXPECT_GT(n, 4);  // the loop reached the writer's calls
}

INSTANTIATE_TEST_SUITE_P(Files, WholeFileFailureTest,
                         testing::Combine(testing::Bool(), testing::Bool(), testing::Bool()));
}  // namespace
