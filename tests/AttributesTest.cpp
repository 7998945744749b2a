// A save through a new file keeps the earlier file's ACL and extended
// attributes, and a rescue copy gets the map's ACL: what getfacl and
// getfattr say of the file is the same before and after. Skipped where the
// file system (or the user) cannot set them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
// The output of a shell command, and whether it succeeded.
bool Shell(const std::string& command, std::string* output = nullptr) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return false;
  std::string text;
  std::array<char, 512> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe.get())) text += buffer.data();
  int status = pclose(pipe.release());
  if (output) *output = text;
  return status == 0;
}

// The ACL and every attribute getfattr shows, without the file's name.
std::string Attributes(const char* path) {
  std::string acl, attrs;
  Shell(std::string("getfacl -c ") + path, &acl);
  Shell(std::string("getfattr -d -m - --absolute-names ") + path, &attrs);
  std::size_t line = attrs.find('\n');  // "# file: ..."
  return acl + "--\n" + (line == std::string::npos ? attrs : attrs.substr(line + 1));
}

ino_t InodeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_ino : 0;
}

struct AttributeCase {
  const char* Name;
  const char* Set;  // the command that gives map.txt its attributes
  bool RootOnly;
};

const AttributeCase AttributeCases[] = {
    {"an_acl_with_a_named_user_and_no_group_rights", "setfacl -m u:nobody:rw-,g::--- map.txt",
     false},
    {"a_user_attribute", "setfattr -n user.level -v forest map.txt", false},
    {"a_trusted_attribute", "setfattr -n trusted.origin -v designer map.txt", true},
    {"an_acl_and_attributes_of_two_namespaces",
     "setfacl -m u:nobody:r--,g::r-- map.txt && setfattr -n user.a -v 1 map.txt && "
     "setfattr -n trusted.b -v 2 map.txt",
     true},
};

void PrintTo(const AttributeCase& c, std::ostream* out) {
  *out << c.Name;
}

class AttributesTest : public testing::TestWithParam<AttributeCase> {
 protected:
  ScratchDir Dir;
  std::string Before;
  void SetUp() override {
    const AttributeCase& c = GetParam();
    if (c.RootOnly && geteuid() != 0) GTEST_SKIP() << "the trusted namespace needs root";
    WriteFileBytes("map.txt", MapFileText(1, 2, {"S"}));
    chmod("map.txt", 0640);
    std::string why;
    if (!Shell(c.Set, &why))
      GTEST_SKIP() << "this file system takes no ACL or extended attribute here: " << why;
    Before = Attributes("map.txt");
  }
};

TEST_P(AttributesTest, ASaveThroughANewFileKeepsThem) {
  ino_t earlier = InodeOf("map.txt");
  ChildEnd end = RunChild([] {
    OpenPlatform();
    ResetProgram();
    std::memset(Map, '#', sizeof Map);
    MapFileName.Assign("map.txt");
    WriteMapFile(3);
  });
  EXPECT_EQ(end.ExitCode, 0) << end.Stderr;
  EXPECT_EQ(ReadFileBytes("map.txt"), MapFileText(0, 3, {}, '#'));
  EXPECT_NE(InodeOf("map.txt"), earlier) << "written beside and renamed, not in place";
  EXPECT_EQ(Attributes("map.txt"), Before);
}

TEST_P(AttributesTest, ARescueCopyGetsThem) {
  ResetProgram();
  HeadlessType("\r2 q");
  ChildEnd end = RunChild([] {
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.ExitCode, 0);
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
  std::string rescue = Attributes("map.txt.rescue");
  std::string map = Attributes("map.txt");
  EXPECT_EQ(rescue.substr(rescue.find('\n')), map.substr(map.find('\n')));
}

// A folder's default ACL gives a new file an ACL of its own; a file saved
// or rescued there keeps the earlier file's permissions, not those, and only
// a file of a new name gets them.
TEST(DefaultAclTest, ASaveAndARescueKeepTheMapsOwnPermissionsANewFileGetsTheFolders) {
  ScratchDir dir;
  WriteFileBytes("map.txt", MapFileText(1, 2, {"S"}));
  chmod("map.txt", 0640);
  std::string why;
  if (!Shell("setfacl -d -m u:nobody:rwx,g::rwx,o::rwx .", &why))
    GTEST_SKIP() << "this file system takes no default ACL here: " << why;
  std::string before = Attributes("map.txt");
  ASSERT_EQ(before.find("nobody"), std::string::npos);
  ChildEnd end = RunChild([] {
    OpenPlatform();
    ResetProgram();
    std::memset(Map, '#', sizeof Map);
    MapFileName.Assign("map.txt");
    WriteMapFile(3);
  });
  EXPECT_EQ(end.ExitCode, 0) << end.Stderr;
  EXPECT_EQ(Attributes("map.txt"), before);
  struct stat st;
  ASSERT_EQ(stat("map.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ResetProgram();
  HeadlessType("\r3 q");  // an exit cell on the saved map of blocks
  end = RunChild([] {
    OpenPlatform();
    _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
  });
  EXPECT_EQ(end.Stderr, "vurnmap: unsaved edits kept in map.txt.rescue\n");
  std::string rescue = Attributes("map.txt.rescue");
  EXPECT_EQ(rescue.find("nobody"), std::string::npos) << rescue;
  ASSERT_EQ(stat("map.txt.rescue", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A file of a new name gets the folder's ACL, as any new file there does.
  end = RunChild([] {
    OpenPlatform();
    ResetProgram();
    MapFileName.Assign("new.txt");
    WriteMapFile(3);
  });
  EXPECT_EQ(end.ExitCode, 0) << end.Stderr;
  EXPECT_NE(Attributes("new.txt").find("user:nobody:"), std::string::npos) << Attributes("new.txt");
}

INSTANTIATE_TEST_SUITE_P(Files, AttributesTest, testing::ValuesIn(AttributeCases),
                         [](const testing::TestParamInfo<AttributeCase>& info) {
                           return TestCaseName(info.param.Name);
                         });
}  // namespace
