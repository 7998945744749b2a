// Saves over files of every kind: the replaced file keeps its owner, group,
// mode and links; where a rename cannot take its place the file is written
// in place; and a save that fails part way leaves the earlier file whole.
// Each save runs in a child process, as root or as the user nobody.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FileReading.h"
#include "os/FileSaving.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
const std::string Earlier = "earlier map\r\n";

// The map every save here writes: all blocks, 7 and 3.
std::string NewMap() {
  return MapFileText(7, 3, {}, '#');
}

void FillNewMap() {
  std::memset(Map, '#', sizeof Map);
  MinScore = 7;
}

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

std::string Why(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// chattr +i / -i on a folder; empty when done, else why not.
std::string SetImmutable(const char* path, bool on) {
  int fd = open(path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return Why("open");
  int flags = 0;
  std::string why;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    why = Why("FS_IOC_GETFLAGS");
  } else {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = Why("FS_IOC_SETFLAGS");
  }
  close(fd);
  return why;
}

void MakeFile(const char* path, uid_t uid, gid_t gid, mode_t mode) {
  WriteFileBytes(path, Earlier);
  ASSERT_EQ(chown(path, uid, gid), 0);
  ASSERT_EQ(chmod(path, mode), 0);
}

void MakeFolder(const char* path, uid_t uid, mode_t mode) {
  ASSERT_EQ(mkdir(path, 0700), 0);
  ASSERT_EQ(chown(path, uid, uid), 0);
  ASSERT_EQ(chmod(path, mode), 0);
}

const std::string LongName = "d/" + std::string(250, 'n');

struct SaveCase {
  const char* Name;
  bool AsNobody;
  // Makes the folder "d" and the file in it; returns why the machine
  // cannot, for a skip.
  std::string (*Prepare)();
  const char* SaveName;  // the name typed at the save prompt
  std::string FileName;  // the file that must hold the map
  uid_t Uid;             // what it must keep
  gid_t Gid;
  mode_t Mode;
  nlink_t Links;
  void (*Undo)();  // after the test: mounts, attributes
};

void NoUndo() {}

const SaveCase SaveCases[] = {
    {"root_saving_another_users_file_keeps_owner_and_group", false,
     [] {
       MakeFolder("d", 0, 0755);
       MakeFile("d/map.txt", NobodyId, NobodyId, 0640);
       return std::string();
     },
     "d/map.txt", "d/map.txt", NobodyId, NobodyId, 0640, 1, NoUndo},
    {"a_user_saving_its_own_file_keeps_its_mode", true,
     [] {
       MakeFolder("d", NobodyId, 0755);
       MakeFile("d/map.txt", NobodyId, NobodyId, 0600);
       return std::string();
     },
     "d/map.txt", "d/map.txt", NobodyId, NobodyId, 0600, 1, NoUndo},
    {"a_file_with_two_hard_links_keeps_both", false,
     [] {
       MakeFolder("d", 0, 0755);
       MakeFile("d/map.txt", 0, 0, 0644);
       link("d/map.txt", "d/other.txt");
       return std::string();
     },
     "d/map.txt", "d/other.txt", 0, 0, 0644, 2, NoUndo},
    {"a_bind_mounted_file_is_written_in_place", false,
     [] {
       MakeFolder("d", 0, 0755);
       MakeFile("d/map.txt", 0, 0, 0644);
       MakeFile("d/source.txt", 0, 0, 0644);
       if (mount("d/source.txt", "d/map.txt", nullptr, MS_BIND, nullptr) != 0)
         return "the kernel refuses a bind mount here (" + Why("mount") + ")";
       return std::string();
     },
     "d/map.txt", "d/source.txt", 0, 0, 0644, 1, [] { umount("d/map.txt"); }},
    {"a_folder_without_write_permission", true,
     [] {
       MakeFolder("d", 0, 0755);
       MakeFile("d/map.txt", NobodyId, NobodyId, 0644);
       return std::string();
     },
     "d/map.txt", "d/map.txt", NobodyId, NobodyId, 0644, 1, NoUndo},
    {"a_sticky_folder_of_another_user", true,
     [] {
       MakeFolder("d", 0, 01777);
       MakeFile("d/map.txt", 0, 0, 0666);
       return std::string();
     },
     "d/map.txt", "d/map.txt", 0, 0, 0666, 1, NoUndo},
    {"an_immutable_folder", false,
     [] {
       MakeFolder("d", 0, 0755);
       MakeFile("d/map.txt", 0, 0, 0644);
       std::string why = SetImmutable("d", true);
       return why.empty() ? why : "the kernel refuses chattr +i here (" + why + ")";
     },
     "d/map.txt", "d/map.txt", 0, 0, 0644, 1, [] { SetImmutable("d", false); }},
    {"a_link_to_a_250_character_name", false,
     [] {
       MakeFolder("d", 0, 0755);
       MakeFile(LongName.c_str(), 0, 0, 0644);
       symlink(LongName.substr(2).c_str(), "d/short.txt");
       return std::string();
     },
     "d/short.txt", LongName, 0, 0, 0644, 1, NoUndo},
};

void PrintTo(const SaveCase& c, std::ostream* out) {
  *out << c.Name;
}

class SaveCaseTest : public testing::TestWithParam<SaveCase> {
 protected:
  ScratchDir Dir;
  bool Prepared = false;
  void SetUp() override {
    // Every case gives its files to root or to nobody, and some save as
    // nobody: only root may do either.
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root: the files are given to other users (chown) and some saves "
                      "run as the user nobody";
    chmod(Dir.Path.c_str(), 0755);  // nobody may enter
    std::string why = GetParam().Prepare();
    if (HasFatalFailure()) return;
    if (!why.empty()) GTEST_SKIP() << why;
    Prepared = true;
  }
  void TearDown() override {
    if (Prepared) GetParam().Undo();
  }

  // Saves the new map under the case's name in a child; `fileLimit`, if
  // not negative, limits the size of files the child may write.
  ChildEnd SaveInChild(long fileLimit) {
    static const SaveCase* Case;
    static long Limit;
    Case = &GetParam();
    Limit = fileLimit;
    return RunChild([] {
      if (Case->AsNobody && !BecomeNobody()) _exit(77);
      OpenPlatform();
      if (Limit >= 0) {
        rlimit lim{static_cast<rlim_t>(Limit), static_cast<rlim_t>(Limit)};
        setrlimit(RLIMIT_FSIZE, &lim);
      }
      ResetProgram();
      FillNewMap();
      MapFileName.Assign(Case->SaveName);
      WriteMapFile(3);
    });
  }

  void ExpectFile(const std::string& bytes) {
    const SaveCase& c = GetParam();
    EXPECT_EQ(ReadFileBytes(c.FileName), bytes);
    struct stat st;
    ASSERT_EQ(stat(c.FileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.Uid);
    EXPECT_EQ(st.st_gid, c.Gid);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    EXPECT_EQ(st.st_nlink, c.Links);
  }
};

TEST_P(SaveCaseTest, SavesAndKeepsOwnerGroupModeAndLinks) {
  std::set<std::string> before = NamesIn("d");
  ChildEnd end = SaveInChild(-1);
  ASSERT_NE(end.ExitCode, 77) << "cannot become the user nobody";
  EXPECT_EQ(end.ExitCode, 0) << end.Stdout << end.Stderr;
  EXPECT_EQ(end.Stderr, "");
  ExpectFile(NewMap());
  EXPECT_EQ(NamesIn("d"), before) << "no file is left beside it";
}

TEST_P(SaveCaseTest, ASaveCutShortLeavesTheEarlierFileWhole) {
  std::set<std::string> before = NamesIn("d");
  ChildEnd end = SaveInChild(1000);  // the new map is 2,645 bytes
  ASSERT_NE(end.ExitCode, 77) << "cannot become the user nobody";
  EXPECT_EQ(end.ExitCode, 101) << end.Stdout;
  EXPECT_EQ(end.Stdout.substr(0, 21), "Runtime error 101 at ");
  EXPECT_NE(end.Stderr.find(": File too large\n"), std::string::npos) << end.Stderr;
  ExpectFile(Earlier);
  EXPECT_EQ(NamesIn("d"), before) << "no file is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Files, SaveCaseTest, testing::ValuesIn(SaveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// A save stopped between its steps, by signals that end the program.
class SaveEndTest : public testing::Test {
 protected:
  ScratchDir Dir;
  void SetUp() override { WriteFileBytes("map.txt", Earlier); }

  // Starts a save of the new map over map.txt, hands it every byte, then
  // raises `signal` before the commit.
  static ChildEnd SignalMidSave(int signal) {
    static int Raised;
    Raised = signal;
    return RunChild([] {
      OpenPlatform();
      ResetProgram();
      FillNewMap();
      uint8_t bytes[MapFileMaxSize];
      int size = FormatMapFile(7, 3, bytes);
      FileCreateSave("map.txt");
      if (IoError) _exit(70);
      FileWriteSave(bytes, size);
      if (IoError) _exit(71);
      raise(Raised);
      _exit(72);
    });
  }
};

TEST_F(SaveEndTest, SIGKILLBeforeTheCommitLeavesNothingBehind) {
  int probe = open(".", O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files: " << std::strerror(errno);
  close(probe);
  ChildEnd end = SignalMidSave(SIGKILL);
  EXPECT_EQ(end.Signal, SIGKILL) << end.ExitCode;
  EXPECT_EQ(NamesIn("."), std::set<std::string>{"map.txt"});
  EXPECT_EQ(ReadFileBytes("map.txt"), Earlier);
}

TEST_F(SaveEndTest, SIGTERMAndSIGHUPDropTheNewFileAndEndByTheSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    ChildEnd end = SignalMidSave(signal);
    EXPECT_EQ(end.Signal, signal) << end.ExitCode;
    EXPECT_EQ(end.Stdout, "");
    EXPECT_EQ(NamesIn("."), std::set<std::string>{"map.txt"});
    EXPECT_EQ(ReadFileBytes("map.txt"), Earlier);
  }
}

TEST_F(SaveEndTest, SIGTERMDuringASaveInPlaceWritesTheEarlierBytesBack) {
  link("map.txt", "other.txt");  // two links: written in place
  ChildEnd end = SignalMidSave(SIGTERM);
  EXPECT_EQ(end.Signal, SIGTERM) << end.ExitCode;
  EXPECT_EQ(ReadFileBytes("map.txt"), Earlier);
  EXPECT_EQ(ReadFileBytes("other.txt"), Earlier);
  EXPECT_EQ(NamesIn("."), (std::set<std::string>{"map.txt", "other.txt"}));
}

// ulimit -f: the write fails with "File too large", which is error 101,
// instead of SIGXFSZ killing the program with a new file left behind.
TEST_F(SaveEndTest, AFileSizeLimitIsError101WithTheEarlierFileWhole) {
  for (long limit : {0L, 1000L}) {
    static long Limit;
    Limit = limit;
    ChildEnd end = RunChild([] {
      rlimit lim{static_cast<rlim_t>(Limit), static_cast<rlim_t>(Limit)};
      setrlimit(RLIMIT_FSIZE, &lim);
      OpenPlatform();
      ResetProgram();
      FillNewMap();
      MapFileName.Assign("map.txt");
      WriteMapFile(3);
    });
    EXPECT_EQ(end.Signal, 0) << "limit " << limit;
    EXPECT_EQ(end.ExitCode, 101) << "limit " << limit;
    EXPECT_EQ(end.Stdout, "Runtime error 101 at 1A2C:0072.\r\n");
    EXPECT_EQ(end.Stderr, "vurnmap: map.txt: File too large\n");
    EXPECT_EQ(ReadFileBytes("map.txt"), Earlier);
    EXPECT_EQ(NamesIn("."), std::set<std::string>{"map.txt"});
  }
}
// A file that must be written in place (two links) but cannot be read has
// no earlier bytes to write back: it is left untouched, and the save stops.
TEST(WriteOnlyFileTest, InPlaceIsRefusedAndTheFileLeftUntouched) {
  ScratchDir dir;
  if (geteuid() != 0) GTEST_SKIP() << "the file of another user needs root to make";
  chmod(".", 0755);
  MakeFolder("d", NobodyId, 0755);
  MakeFile("d/map.txt", NobodyId, NobodyId, 0200);
  ASSERT_EQ(link("d/map.txt", "d/other.txt"), 0);
  ChildEnd end = RunChild([] {
    if (!BecomeNobody()) _exit(77);
    OpenPlatform();
    ResetProgram();
    FillNewMap();
    MapFileName.Assign("d/map.txt");
    WriteMapFile(3);
  });
  ASSERT_NE(end.ExitCode, 77) << "cannot become the user nobody";
  EXPECT_EQ(end.ExitCode, 5);
  EXPECT_EQ(end.Stderr, "vurnmap: d/map.txt: the file cannot be read to be kept whole\n");
  EXPECT_EQ(ReadFileBytes("d/map.txt"), Earlier);
  EXPECT_EQ(NamesIn("d"), (std::set<std::string>{"map.txt", "other.txt"}));
}

// A link at the map's name in a folder that others may write (sticky or
// not) is followed only when it is the saver's own: one planted by another
// user is refused, even the folder owner's.
struct StickyLinkCase {
  const char* Name;
  uid_t FolderOwner;
  mode_t FolderMode;
  uid_t LinkOwner;
  bool AsNobody;  // the user saving, else root
  bool Followed;
};

const StickyLinkCase StickyLinkCases[] = {
    {"the_savers_link_in_its_own_sticky_folder_is_followed", 0, 01777, 0, false, true},
    {"the_savers_own_link_is_followed", 0, 01777, NobodyId, true, true},
    {"a_link_planted_by_another_user_is_refused", 0, 01777, NobodyId, false, false},
    // Another user's folder that everyone may write, with their link in it.
    {"a_link_in_an_open_folder_of_another_user_is_refused", NobodyId, 0777, NobodyId, false, false},
    {"a_link_in_a_sticky_folder_of_another_user_is_refused", NobodyId, 01777, NobodyId, false,
     false},
    {"a_link_in_a_folder_its_group_may_write_is_refused", 0, 0775, NobodyId, false, false},
    {"the_savers_own_link_in_an_open_folder_is_followed", NobodyId, 0777, 0, false, true},
    {"a_link_in_another_users_closed_folder_is_followed", NobodyId, 0755, NobodyId, false, true},
};

void PrintTo(const StickyLinkCase& c, std::ostream* out) {
  *out << c.Name;
}

class StickyLinkTest : public testing::TestWithParam<StickyLinkCase> {
 protected:
  ScratchDir Dir;
};

TEST_P(StickyLinkTest, FollowsOnlyATrustedLink) {
  const StickyLinkCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  MakeFolder("shared", 0, 0755);
  WriteFileBytes("target.txt", Earlier);
  ASSERT_EQ(symlink("../target.txt", "shared/map.txt"), 0);
  ASSERT_EQ(lchown("shared/map.txt", c.LinkOwner, c.LinkOwner), 0);
  ASSERT_EQ(chown("shared", c.FolderOwner, c.FolderOwner), 0);
  ASSERT_EQ(chmod("shared", c.FolderMode), 0);
  if (c.AsNobody) {  // the target is the saver's, in a folder it may write
    chmod(".", 0777);
    ASSERT_EQ(chown("target.txt", NobodyId, NobodyId), 0);
  }
  static bool AsNobody;
  AsNobody = c.AsNobody;
  ChildEnd end = RunChild([] {
    if (AsNobody && !BecomeNobody()) _exit(77);
    OpenPlatform();
    ResetProgram();
    FillNewMap();
    MapFileName.Assign("shared/map.txt");
    WriteMapFile(3);
  });
  ASSERT_NE(end.ExitCode, 77) << "cannot become the user nobody";
  struct stat st;
  ASSERT_EQ(lstat("shared/map.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
  if (c.Followed) {
    EXPECT_EQ(end.ExitCode, 0) << end.Stderr;
    EXPECT_EQ(ReadFileBytes("target.txt"), NewMap());
  } else {
    EXPECT_EQ(end.ExitCode, 5);
    EXPECT_EQ(end.Stdout.substr(0, 21), "Runtime error 005 at ");
    EXPECT_EQ(end.Stderr,
              "vurnmap: shared/map.txt: a link that another user made in a shared folder\n");
    EXPECT_EQ(ReadFileBytes("target.txt"), Earlier);
  }
  EXPECT_EQ(NamesIn("shared"), std::set<std::string>{"map.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, StickyLinkTest, testing::ValuesIn(StickyLinkCases),
                         [](const testing::TestParamInfo<StickyLinkCase>& info) {
                           return TestCaseName(info.param.Name);
                         });
}  // namespace
