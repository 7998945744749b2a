// The level pack in the real window: a folder of 20 levels opened by its
// pack view, a level chosen by the mouse and edited, the next one by key with
// each answer to the question, then a copy, a move, a delete and its undo;
// the window's pictures against the twin's and every file of the folder
// byte for byte against what the steps make.
#include "editor/PackView.h"
#include "map/Pack.h"
#include "xwindow/XActions.h"

using namespace xwindow;

namespace {
std::string LevelName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.txt", n);
  return name;
}

std::string LevelText(int n) {
  return MapFileText(n, n + 3, {"S  X", std::string(static_cast<std::size_t>(n), '#')});
}

void WriteLevels() {
  std::filesystem::create_directories("pack");
  for (int n = 1; n <= 20; ++n) WriteFileBytes("pack/" + LevelName(n), LevelText(n));
}

void RunPackMain() {
  ProgramMain("pack", MapStart::Pack);
}

std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// The middle of level i's picture on its page.
Actions ClickLevel(int i) {
  int slot = i % PackPageSize;
  return Click(slot % PackColumns * 160 + 80, 20 + slot / PackColumns * 106 + 40);
}

class PackWindowTest : public PointerWindowTest {
 protected:
  // The twin on the same actions; the real window must show its picture.
  void Step(Actions& done, const Actions& next, const char* what) {
    ASSERT_NO_FATAL_FAILURE(Do(next));
    done = done + next;
    setenv("XDG_DATA_HOME", (RealDir.Path + ".twin-data").c_str(), 1);
    TwinResult twin = RunTwinActions(done, nullptr, WriteLevels, RunPackMain);
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(RealDir.Path + ".twin-data");
    ASSERT_EQ(twin.Code, HeadlessKeysRanOut) << what;
    ExpectWindowShows(twin.Screen, what);
  }
};

TEST_F(PackWindowTest, TwentyLevelsEditedCopiedMovedDeletedAndTakenBack) {
  std::string folder = RealDir.Path + "/pack";
  WriteLevels();
  std::string data = RealDir.Path + "/data";
  ASSERT_NO_FATAL_FAILURE(Launch(false, {"pack"}, {"XDG_DATA_HOME=" + data}));
  Actions done;
  const Key escape{XK_Escape, {27}};
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("\r"))}, "the banner's Enter"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Wheel(300, 200, true)}, "the wheel: the second page"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Wheel(300, 200, false)}, "the wheel: the first page"));
  ASSERT_NO_FATAL_FAILURE(Step(done, ClickLevel(6), "the click on level 7"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("2 "))}, "the edit of level 7"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {AltKey("alt+Right", NextLevelCode)}, "the question"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed({escape})}, "Esc: staying"));
  ASSERT_NO_FATAL_FAILURE(
      Step(done, {AltKey("alt+Right", NextLevelCode), Typed(Type("n"))}, "N: level 8"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("3 "))}, "the edit of level 8"));
  ASSERT_NO_FATAL_FAILURE(
      Step(done, {AltKey("alt+Right", NextLevelCode), Typed(Type("y"))}, "Y: level 9"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {AltKey("alt+Up", PackViewCode)}, "the pack view"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("cy"))}, "the copy of level 9"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("<"))}, "the copy moved earlier"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed({escape})}, "back to level 9"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {AltKey("alt+Up", PackViewCode)}, "the pack view again"));
  const Key home{XK_Home, {0, ScanHome}};
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Keys{home} + Type("d"))}, "the delete's question"));
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("y"))}, "the delete"));
  auto deleted = FolderBytes(folder);
  ASSERT_NO_FATAL_FAILURE(Step(done, {Typed(Type("u"))}, "its undo"));
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  EXPECT_EQ(Real.WaitForExit(), 0);

  // The files: level 7 as it was with its edits in the rescue, level 8 saved
  // with its numbers kept, level 9's copy as level21.txt moved before level
  // 20 in pack.txt, level 1 back from the trash; nothing else.
  std::map<std::string, std::string> want;
  for (int n = 1; n <= 20; ++n) want[LevelName(n)] = LevelText(n);
  auto edited = [](int n, int x, int y, char code) {
    std::string text = LevelText(n);
    text[text.find('\n') + 1 + y * 66 + x] = code;
    return text;
  };
  // The editor starts on the loop's cell; a level opened from it, as after
  // the open dialog, on its start cell.
  want["level07.txt.rescue"] = edited(7, 31, 20, '#');
  want["level08.txt"] = edited(8, 0, 0, 'X');
  want["level21.txt"] = LevelText(9);
  std::vector<std::string> order;
  for (int n = 1; n <= 19; ++n) order.push_back(LevelName(n));
  order.push_back("level21.txt");
  order.push_back("level20.txt");
  want["pack.txt"] = PackFileText(order);
  EXPECT_EQ(FolderBytes(folder), want);
  auto gone = want;
  gone.erase("level01.txt");
  EXPECT_EQ(deleted, gone) << "while level 1 was in the trash";
  EXPECT_TRUE(std::filesystem::is_empty(data + "/Trash/files"));
  EXPECT_TRUE(std::filesystem::is_empty(data + "/Trash/info"));
}
}  // namespace
