// The rescue copy that a backend which can lose the program without an end
// (the web page) keeps while the program runs: written quietly at each keep
// point under the first free name, brought up to date by the end rather
// than doubled, and taken away once the map has no unsaved edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "keep/EndRescue.h"
#include "map/MapModel.h"
#include "runtime/Process.h"
#include "support/TestSupport.h"

namespace {
const std::vector<std::string> Rows = {"S", "", "   .."};

// The map file after painting cell (31, 20), where the cursor starts, with
// `code`; the depth is the map file's, as the rescue copy keeps it.
std::string PaintedMap(int minScore, char code, int depth = 5) {
  std::vector<std::string> rows = Rows;
  rows.resize(21);
  rows[20] = std::string(31, ' ') + code;
  return MapFileText(minScore, depth, rows);
}

bool Exists(const char* name) {
  return std::filesystem::exists(name);
}

class KeepPointTest : public testing::Test {
 protected:
  ScratchDir Dir;
  void SetUp() override {
    ResetProgram();
    WriteFileBytes("map.txt", MapFileText(100, 5, Rows));
  }
  // The program run on `keys` after Enter until they run out, as it then
  // waits for the next key.
  void RunUntilWaiting(std::string_view keys) {
    HeadlessKeys({13});
    HeadlessType(keys);
    ASSERT_EQ(HeadlessRun(+[] { ProgramMain(); }), HeadlessKeysRanOut);
  }
  std::string Stderr() const { return std::string(HeadlessStderr, HeadlessStderrLength); }
};

TEST_F(KeepPointTest, NothingIsKeptBeforeAnEdit) {
  RunUntilWaiting("  ");  // Space paints the cell with the brush it holds: no change
  RunKeepHooks();
  EXPECT_FALSE(Exists("map.txt.rescue"));
}

TEST_F(KeepPointTest, EditsAreKeptQuietlyAndFollowed) {
  RunUntilWaiting("2 ");
  RunKeepHooks();
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100, '#'));
  EXPECT_EQ(Stderr(), "");  // the keep says nothing; the end will

  // The next edit replaces the run's own copy; no second copy appears.
  Map[20][31] = '$';
  RunKeepHooks();
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100, '$'));
  EXPECT_FALSE(Exists("map.txt.rescue.1"));

  // The end brings that copy up to date and says where it is.
  Map[20][31] = '#';
  RunEndHooks();
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100, '#'));
  EXPECT_FALSE(Exists("map.txt.rescue.1"));
  EXPECT_EQ(Stderr(), "vurnmap: unsaved edits kept in map.txt.rescue\n");
}

TEST_F(KeepPointTest, AnEarlierRescueIsNeverReplaced) {
  WriteFileBytes("map.txt.rescue", "an earlier run's copy");
  RunUntilWaiting("2 ");
  RunKeepHooks();
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), "an earlier run's copy");
  EXPECT_EQ(ReadFileBytes("map.txt.rescue.1"), PaintedMap(100, '#'));
  RunEndHooks();
  EXPECT_FALSE(Exists("map.txt.rescue.2"));
  EXPECT_EQ(Stderr(), "vurnmap: unsaved edits kept in map.txt.rescue.1\n");
}

TEST_F(KeepPointTest, TheCopyGoesOnceTheEditsAreSaved) {
  RunUntilWaiting("2 ");
  RunKeepHooks();
  ASSERT_TRUE(Exists("map.txt.rescue"));
  NoteMapInFile();  // as a save of the map does
  RunKeepHooks();
  EXPECT_FALSE(Exists("map.txt.rescue"));
  RunEndHooks();  // nothing unsaved: the end writes no copy either
  EXPECT_FALSE(Exists("map.txt.rescue"));
  EXPECT_EQ(Stderr(), "");
}

TEST_F(KeepPointTest, AnEndWithNothingUnsavedTakesTheCopyAway) {
  RunUntilWaiting("2 ");
  RunKeepHooks();
  ASSERT_TRUE(Exists("map.txt.rescue"));
  NoteMapInFile();  // saved, and the program ends before the next keep point
  RunEndHooks();
  EXPECT_FALSE(Exists("map.txt.rescue"));
  EXPECT_EQ(Stderr(), "");
}

TEST_F(KeepPointTest, ARescueSaidOnStandardErrorStays) {
  RunUntilWaiting("2 ");
  RunKeepHooks();
  KeepUnsavedEdits();  // as before a load
  EXPECT_EQ(Stderr(), "vurnmap: unsaved edits kept in map.txt.rescue\n");
  NoteMapInFile();  // the load's map
  RunKeepHooks();
  EXPECT_EQ(ReadFileBytes("map.txt.rescue"), PaintedMap(100, '#'));
}

TEST_F(KeepPointTest, ASavedMapLeavesNothingToKeep) {
  RunUntilWaiting("2 s7\r4\rmap.txt\r");
  ASSERT_EQ(ReadFileBytes("map.txt"), PaintedMap(7, '#', 4));
  RunKeepHooks();
  EXPECT_FALSE(Exists("map.txt.rescue"));
}
}  // namespace
