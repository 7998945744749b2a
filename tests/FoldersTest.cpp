// The user's folders as the environment names them, folders made with the
// folders above them, and the program's own path.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/Folders.h"
#include "support/TestSupport.h"

namespace {
// An environment variable set (or unset: null) for the test, put back after.
struct EnvSet {
  // Saved stays empty when the variable was unset; Had tells that apart from a variable that was
  // set to an empty string.
  std::string Name, Saved;
  bool Had;
  EnvSet(const char* name, const char* value) : Name(name) {
    const char* v = std::getenv(name);
    Had = v != nullptr;
    // Copied before the setenv below, which may invalidate the pointer that getenv returned.
    if (v) Saved = v;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Objects in one scope are undone in reverse order, so two of them on the same variable would
  // still end at the first value.
  ~EnvSet() { Had ? setenv(Name.c_str(), Saved.c_str(), 1) : unsetenv(Name.c_str()); }
};

// The home folder from the user database, as the rule's last resort.
std::string DatabaseHome() {
  // Null when the effective user has no entry; that and a home that is not an absolute path both
  // give "".
  const passwd* user = getpwuid(geteuid());
  return user && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

// One row drives both folders: Xdg is put in XDG_DATA_HOME for the first half of the test and in
// XDG_STATE_HOME for the second.
struct FolderCase {
  const char* Name;
  const char* Xdg;   // XDG_DATA_HOME / XDG_STATE_HOME, null unset
  const char* Home;  // HOME, null unset
  const char* Data;  // what the data folder is ("~" the database's home)
  const char* State;
};

const FolderCase FolderCases[] = {
    {"XdgWins", "/x/y", "/home/u", "/x/y/vurnmap", "/x/y/vurnmap"},
    {"XdgEmptyIsIgnored", "", "/home/u", "/home/u/.local/share/vurnmap",
     "/home/u/.local/state/vurnmap"},
    {"XdgRelativeIsIgnored", "rel/x", "/home/u", "/home/u/.local/share/vurnmap",
     "/home/u/.local/state/vurnmap"},
    {"XdgUnset", nullptr, "/home/u", "/home/u/.local/share/vurnmap",
     "/home/u/.local/state/vurnmap"},
    {"HomeRelativeIsTheDatabases", nullptr, "rel/home", "~/.local/share/vurnmap",
     "~/.local/state/vurnmap"},
    {"HomeUnsetIsTheDatabases", nullptr, nullptr, "~/.local/share/vurnmap",
     "~/.local/state/vurnmap"},
};

class UserFolderTest : public testing::TestWithParam<FolderCase> {};

// With a database home of /home/u, "~/.local/state/vurnmap" becomes
// "/home/u/.local/state/vurnmap". An empty home would leave "/.local/state/vurnmap", so callers
// check for one first.
std::string Expected(const char* pattern) {
  std::string text = pattern;
  if (text[0] == '~') text = DatabaseHome() + text.substr(1);
  return text;
}

TEST_P(UserFolderTest, OneRuleForDataAndState) {
  const FolderCase& c = GetParam();
  // Stays in force for both blocks, while each XDG variable lasts only for its own.
  EnvSet home("HOME", c.Home);
  char folder[PATH_MAX];
  {
    EnvSet xdg("XDG_DATA_HOME", c.Xdg);
    // Only rows with "~" depend on the machine: where the database gives no usable home, they
    // expect NoHome and an empty name instead.
    bool known = c.Data[0] != '~' || !DatabaseHome().empty();
    EXPECT_EQ(UserDataFolder("vurnmap", folder), known ? FolderName::Named : FolderName::NoHome);
    EXPECT_EQ(folder, known ? Expected(c.Data) : "");
  }
  {
    EnvSet xdg("XDG_STATE_HOME", c.Xdg);
    bool known = c.State[0] != '~' || !DatabaseHome().empty();
    EXPECT_EQ(UserStateFolder("vurnmap", folder), known ? FolderName::Named : FolderName::NoHome);
    EXPECT_EQ(folder, known ? Expected(c.State) : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, UserFolderTest, testing::ValuesIn(FolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(UserFolderLimitTest, ANameTooLongIsSaidAndLeftEmpty) {
  // The slash and PATH_MAX - 8 letters make PATH_MAX - 7 characters, which fit a path buffer by
  // themselves; "/vurnmap" adds 8 and makes PATH_MAX + 1, too long even before the closing null.
  std::string deep = "/" + std::string(PATH_MAX - 8, 'd');
  EnvSet xdg("XDG_STATE_HOME", deep.c_str());
  char folder[PATH_MAX];
  EXPECT_EQ(UserStateFolder("vurnmap", folder), FolderName::TooLong);
  EXPECT_STREQ(folder, "");
  // Unset so that the long HOME is what gets used; an absolute XDG_DATA_HOME would win over it.
  EnvSet data("XDG_DATA_HOME", nullptr);
  EnvSet home("HOME", deep.c_str());
  EXPECT_EQ(UserDataFolder("vurnmap", folder), FolderName::TooLong);
  EXPECT_STREQ(folder, "");
}

// Permission bits without the file type. A path that cannot be read gives 0, which matches none of
// the modes expected below, so a missing folder fails the test too.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct MakeCase {
  const char* Name;
  const char* Path;
  int Error;  // what MakeFolders returns
};

// Each runs in a scratch folder holding a file "plain" and a folder "there".
const MakeCase MakeCases[] = {
    {"One", "one", 0},
    {"Several", "a/b/c", 0},
    {"TrailingAndDoubleSlashes", "a//b/c/", 0},
    {"Absolute", nullptr, 0},  // the scratch folder's own path + "/abs/x"
    {"AlreadyThere", "there", 0},
    {"BelowOneThere", "there/x/y", 0},
    {"AFileHasTheName", "plain", ENOTDIR},
    {"AFileOnTheWay", "plain/x", ENOTDIR},
    {"Empty", "", ENOENT},
};

class MakeFoldersTest : public testing::TestWithParam<MakeCase> {};

TEST_P(MakeFoldersTest, MakesEachMissingFolderOrSaysWhy) {
  const MakeCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes("plain", "a file");
  std::filesystem::create_directory("there");
  // The scratch folder's path is known only at run time, so the table marks this row with null.
  std::string path = c.Path ? c.Path : dir.Path + "/abs/x";
  EXPECT_EQ(MakeFolders(path.c_str(), FolderAccess::Shared), c.Error);
  // Success must leave a folder at the full path, and an error must leave none there.
  EXPECT_EQ(std::filesystem::is_directory(path), c.Error == 0);
  EXPECT_EQ(ReadFileBytes("plain"), "a file");
}

INSTANTIATE_TEST_SUITE_P(Folders, MakeFoldersTest, testing::ValuesIn(MakeCases),
                         [](const testing::TestParamInfo<MakeCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(MakeFoldersAccessTest, NewFoldersArePrivateOrSharedAsAskedAndOldOnesStay) {
  ScratchDir dir;
  // The mask belongs to the whole process and shapes the mode of new folders; it is fixed here so
  // that the results don't depend on the caller's, and put back before the checks.
  mode_t mask = umask(022);
  std::filesystem::create_directory("old");
  // 0750 differs from both 0700 and 0755, so a change to the existing folder would show whichever
  // access was asked for.
  chmod("old", 0750);
  EXPECT_EQ(MakeFolders("old/p/q", FolderAccess::Private), 0);
  EXPECT_EQ(MakeFolders("old/s/t", FolderAccess::Shared), 0);
  umask(mask);
  EXPECT_EQ(ModeOf("old"), 0750u);
  EXPECT_EQ(ModeOf("old/p"), 0700u);
  EXPECT_EQ(ModeOf("old/p/q"), 0700u);
  EXPECT_EQ(ModeOf("old/s"), 0755u);
  EXPECT_EQ(ModeOf("old/s/t"), 0755u);
}

TEST(MakeFoldersAccessTest, AFolderThatCannotBeMadeSaysTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  ScratchDir dir;
  std::filesystem::create_directory("shut");
  // Read and search without write: "shut" can be entered, but nothing can be created in it, so the
  // first missing folder already fails.
  chmod("shut", 0500);
  EXPECT_EQ(MakeFolders("shut/a/b", FolderAccess::Shared), EACCES);
  chmod("shut", 0700);
  EXPECT_FALSE(std::filesystem::exists("shut/a"));
}

TEST(ProgramPathTest, IsThisRunningTestProgram) {
  char path[PATH_MAX];
  // Fatal on failure, since the checks below read the buffer.
  ASSERT_TRUE(ProgramPath(path));
  EXPECT_EQ(path[0], '/');
  // Compares the files themselves, not their names, so the link in /proc is followed to the
  // program.
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
  // Ties the test to the name of the test executable; renaming that means changing this line.
  EXPECT_EQ(std::filesystem::path(path).filename(), "vurn_tests");
}
}  // namespace
