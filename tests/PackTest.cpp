// The level pack on the headless twin: the pack view of a folder, going
// between its levels with the question before unsaved edits are left, new,
// copy, rename, delete to the trash and its undo, the order of pack.txt, and
// folders that are empty, large, broken or changed by another program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/PackView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/Pack.h"
#include "pc/Surface.h"
#include "pc/TextScreen.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
// The start path goes through this variable because the lambdas given to HeadlessRun are turned
// into plain function pointers by the + and so cannot capture an argument.
std::string StartFolder;

// Runs the program on the input scripted so far, starting in the pack view, and returns its exit
// code. The script must be complete before this call. A test that ends its script with q expects
// 0.
int RunPack(const std::string& folder) {
  StartFolder = folder;
  return HeadlessRun(+[] { ProgramMain(StartFolder, MapStart::Pack); });
}

// Like RunPack, but ProgramMain gets a map file and its default start, so the editor opens on that
// map and the pack view comes only with PackViewCode.
int RunFile(const std::string& file) {
  StartFolder = file;
  return HeadlessRun(+[] { ProgramMain(StartFolder); });
}

// The number is padded to two digits and grows past them: 7 gives level07.txt, 200 gives
// level200.txt.
std::string LevelName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.txt", n);
  return name;
}

// Level n: a start, an exit and n blocks in row 1, so that each differs.
std::string LevelText(int n) {
  // The first number of the file is n itself, so MinScore tells a test which level was loaded. The
  // remainder keeps row 1 within the 64 columns of the map: 77 gives 17 blocks, in columns 0 to
  // 16.
  return MapFileText(n, 7, {"S X", std::string(static_cast<std::size_t>(n % 60), '#')});
}

// Numbers start at 1, so the level at index i of an untouched pack is level i + 1. Files already
// in the folder under other names stay, which is why tests that loop over cases remove the folder
// first.
void MakeLevels(const std::string& folder, int count) {
  fs::create_directories(folder);
  for (int n = 1; n <= count; ++n) WriteFileBytes(folder + "/" + LevelName(n), LevelText(n));
}

// The files of a folder and their bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  // Files that are not levels are included, pack.txt among them, so comparing two of these maps
  // also shows a file that was added or left behind by mistake.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// The centre of the level `i` of the page shown.
int TileX(int i) {
  // The index is first reduced to its place on the page, then to its column; columns are 160
  // pixels apart. With four columns, index 6 is in column 2, at x = 2 * 160 + 80 = 400.
  return (i % PackPageSize) % PackColumns * 160 + 80;
}
int TileY(int i) {
  // Rows of tiles start at y = 20 and are 106 pixels apart. Index 6 is in row 1, so y = 20 + 106 +
  // 40 = 166.
  return 20 + (i % PackPageSize) / PackColumns * 106 + 40;
}

// The tile must be on the page shown when the event is read, since only the place within the page
// goes into the position.
void Click(int i) {
  HeadlessPointer(InputKind::LeftPress, TileX(i), TileY(i));
  HeadlessPointer(InputKind::LeftRelease, TileX(i), TileY(i));
}

// A key without a character arrives as two codes, a 0 and then its scan code.
void Key(int scan) {
  HeadlessKeys({0, scan});
}

// The names of a folder's levels in the pack's order.
std::vector<std::string> LevelNames(const char* folder) {
  // Reads the folder directly through PackLevels, without the pack view. A failed read is reported
  // by the EXPECT, but the function still returns the names it has.
  std::vector<LevelEntry> levels;
  EXPECT_EQ(PackLevels(folder, levels), 0);
  std::vector<std::string> names;
  for (const LevelEntry& level : levels) names.push_back(level.Name);
  return names;
}

// The names from the pack view's last look at its folder, which can lag behind the disk;
// LevelNames reads the folder afresh.
std::vector<std::string> SeenNames() {
  std::vector<std::string> names;
  for (const PackLevel& level : PackLevelsSeen()) names.push_back(level.Name);
  return names;
}

// Each test gets its own scratch folder, program state and trash. Input is scripted first and then
// consumed by RunPack or RunFile; what has to be seen halfway is collected by HeadlessOnMark when
// the script reaches a HeadlessMark.
class PackTest : public testing::Test {
 protected:
  ScratchDir Dir;
  std::string Data;
  void SetUp() override {
    ResetProgram();
    Data = Dir.Path + "/data";  // the trash goes in here, beside the pack
    // The desktop trash lives in the Trash folder under XDG_DATA_HOME. Without this setting the
    // delete test would put its files into the trash of whoever runs the tests.
    setenv("XDG_DATA_HOME", Data.c_str(), 1);
  }
  // The environment belongs to the whole process, so the setting would otherwise reach later tests
  // and point to this test's folder.
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
};

// ---- Opening and going between levels ----

TEST_F(PackTest, AClickOpensTheLevelAndAltRightGoesToTheNext) {
  MakeLevels("pack", 20);
  // The first Enter leaves the banner; the keys after it go to the pack view.
  HeadlessType("\r");
  Click(6);
  HeadlessType(" q");  // nothing edited by Space with the clear brush on a clear cell
  EXPECT_EQ(RunPack("pack"), 0);
  EXPECT_EQ(MapFileSystemName(), "pack/level07.txt");
  EXPECT_EQ(MinScore, 7);

  ResetProgram();
  HeadlessType("\r");
  Click(6);
  // From level07 the keys lead to level08, level09 and back to level08, so both directions are
  // tested in one run.
  Key(NextLevelCode);
  Key(NextLevelCode);
  Key(PreviousLevelCode);
  HeadlessType("q");
  EXPECT_EQ(RunPack("pack"), 0);
  EXPECT_EQ(MapFileSystemName(), "pack/level08.txt");
  EXPECT_EQ(HeadlessTitle, "VURN map maker - pack/level08.txt - 0,0");
}

TEST_F(PackTest, KeysChooseAndPageAndEnterOpens) {
  MakeLevels("pack", 40);
  // The chosen level starts at index 0, and Down adds a row of four: Right, Right, Down goes 0, 1,
  // 2, 6, which is level07. A page holds 16, so 40 levels make pages that start at level01,
  // level17 and level33, and a third PgDn has nowhere to go.
  struct Case {
    std::vector<int> Scans;
    std::string Opened;
  } cases[] = {
      {{}, "level01.txt"},
      {{ScanRight, ScanRight, ScanDown}, "level07.txt"},
      {{ScanLeft, ScanUp}, "level01.txt"},  // the edges stop
      {{81}, "level17.txt"},                // PgDn
      {{81, 81, 81}, "level33.txt"},        // the last page
      {{81, 73}, "level01.txt"},            // PgUp
      {{79}, "level40.txt"},                // End
      {{79, 71}, "level01.txt"},            // Home
  };
  for (const Case& c : cases) {
    ResetProgram();
    HeadlessType("\r");
    for (int scan : c.Scans) Key(scan);
    // Enter opens the chosen level, which makes the choice visible as the name of the open file; q
    // then quits from the editor.
    HeadlessType("\rq");
    EXPECT_EQ(RunPack("pack"), 0);
    EXPECT_EQ(MapFileSystemName(), "pack/" + c.Opened) << testing::PrintToString(c.Scans);
  }
}

// The wheel as PgUp and PgDn, wherever the pointer is; the keys and the
// wheel go on from each other's place.
TEST_F(PackTest, TheWheelPagesAsPgUpAndPgDn) {
  MakeLevels("pack", 40);
  // These values stay at or below 1 so that they cannot be mistaken for the scan codes that share
  // the Steps list.
  constexpr int Up = -1, Down = 1;
  // A turn moves the choice by 16 and keeps its place within the page. Right, Down and a turn go
  // 0, 1, 5, 21, which is level22. Turn, PgDn, turn back and Right go 0, 16, 32, 16, 17, which is
  // level18.
  struct Case {
    std::vector<int> Steps;  // wheel turns, or scan codes (above 1)
    std::string Opened;
  } cases[] = {
      {{Down}, "level17.txt"},
      {{Down, Down, Down, Down}, "level33.txt"},  // nothing beyond the last page
      {{Down, Up}, "level01.txt"},
      {{Up}, "level01.txt"},
      {{ScanRight, ScanDown, Down}, "level22.txt"},
      {{Down, ScanPageDown, Up, ScanRight}, "level18.txt"},
  };
  for (const Case& c : cases) {
    ResetProgram();
    HeadlessType("\r");
    // Counts wheel turns only, as keys leave the loop body before the increment. The case with
    // four turns therefore visits all three pointer positions.
    int at = 0;
    for (int step : c.Steps) {
      if (step > 1) {
        Key(step);
        continue;
      }
      // Over a level, over the gap below the pictures, off the picture.
      int x = at % 3 == 0 ? TileX(5) : at % 3 == 1 ? 320 : -20, y = at % 3 == 1 ? 470 : TileY(5);
      ++at;
      HeadlessPointer(step == Down ? InputKind::WheelDown : InputKind::WheelUp, x, y);
    }
    HeadlessType("\rq");
    EXPECT_EQ(RunPack("pack"), 0);
    EXPECT_EQ(MapFileSystemName(), "pack/" + c.Opened) << testing::PrintToString(c.Steps);
  }
}

TEST_F(PackTest, AtTheEndsOfThePackTheLevelKeysDoNothing) {
  MakeLevels("pack", 3);
  WriteFileBytes("alone.map", LevelText(9));
  // Start is both the file opened and the name expected at the end, since the level key must leave
  // the open file as it is.
  struct Case {
    std::string Start;
    int Code;
  } cases[] = {{"pack/level01.txt", PreviousLevelCode},
               {"pack/level03.txt", NextLevelCode},
               {"alone.map", NextLevelCode}};  // not a level of its folder
  for (const Case& c : cases) {
    ResetProgram();
    HeadlessType("\r");
    Key(c.Code);
    HeadlessType("q");
    EXPECT_EQ(RunFile(c.Start), 0);
    EXPECT_EQ(MapFileSystemName(), c.Start);
  }
}

// ---- The question before unsaved edits are left ----

TEST_F(PackTest, EachAnswerToTheQuestion) {
  // Moved says whether the next level is opened, Saved whether the edit reaches level01.txt, and
  // Rescued whether a .rescue file holds it at the end. In each case the edit ends up in exactly
  // one of the two files.
  struct Case {
    std::string Answer;
    bool Moved, Saved, Rescued;
  } cases[] = {
      {"y", true, true, false},
      {"Y", true, true, false},
      {"n", true, false, true},
      {"N", true, false, true},
      {"\x1b", false, false, true},  // stays: the quit then keeps the
                                     // edits
      {"xy", true, true, false},     // other keys wait for an answer
  };
  for (const Case& c : cases) {
    ResetProgram();
    // MakeLevels alone would restore the levels but leave a .rescue file from an earlier case, and
    // the last case expects none.
    fs::remove_all("pack");
    MakeLevels("pack", 3);
    HeadlessType("\r");
    HeadlessType("2 ");  // a block at the loop's start cell
    Key(NextLevelCode);
    HeadlessType(c.Answer);
    // The mark comes after the answer, so the hook reads the question from the text screen once it
    // has been answered.
    HeadlessMark(1);
    // Static, because the hook is a plain function pointer: its lambda can use a static local
    // without capturing it.
    static std::string question;
    HeadlessOnMark = +[](int) { question = ScreenRow(1); };
    HeadlessType("q");
    EXPECT_EQ(RunFile("pack/level01.txt"), 0);
    // The hook is global; clearing it keeps it from running at the marks of a later test.
    HeadlessOnMark = nullptr;
    SCOPED_TRACE(c.Answer);
    EXPECT_EQ(question.substr(0, 35), "Save level01.txt first? Y/N, Esc st");
    EXPECT_EQ(MapFileSystemName(), c.Moved ? "pack/level02.txt" : "pack/level01.txt");
    std::string edited = LevelText(1);
    // A row takes 64 cells and a line end, 66 bytes, so the edited cell is at 5 + 1320 + 31 =
    // 1356. The 5 holds only while both numbers in the first line have one digit.
    edited[5 + 20 * 66 + 31] = '#';  // row 20, column 31, after the first line "1 7\r\n"
    EXPECT_EQ(ReadFileBytes("pack/level01.txt"), c.Saved ? edited : LevelText(1));
    EXPECT_EQ(fs::exists("pack/level01.txt.rescue"), c.Rescued);
    if (c.Rescued) {
      EXPECT_EQ(ReadFileBytes("pack/level01.txt.rescue"), edited);
    }
    // Esc stays on the edited map; the quit's rescue then keeps the edits.
    if (!c.Moved) {
      EXPECT_EQ(Map[20][31], '#');
    }
    // Holds for every answer: an edit made in level01 must not end up in the level that is opened
    // after it.
    EXPECT_EQ(ReadFileBytes("pack/level02.txt"), LevelText(2));
  }
}

TEST_F(PackTest, ThePackViewFromTheEditorMarksUnsavedEditsAndEscGoesBack) {
  MakeLevels("pack", 3);
  HeadlessType("\r2 ");
  Key(PackViewCode);
  // Placed before the Esc, so that the title is taken while the pack view is still showing. The
  // star in it stands for the unsaved block.
  HeadlessMark(1);
  static std::string title;
  HeadlessOnMark = +[](int) { title = HeadlessTitle; };
  HeadlessType("\x1b");
  HeadlessKeys({0, ScanRight});
  HeadlessType("q");
  EXPECT_EQ(RunFile("pack/level01.txt"), 0);
  HeadlessOnMark = nullptr;
  EXPECT_EQ(title, "VURN map maker - pack/ (level01.txt *)");
  EXPECT_EQ(MapFileSystemName(), "pack/level01.txt");
  EXPECT_EQ(Map[20][31], '#');
  // The cursor started at column 31. In the pack view the same Right would have chosen another
  // level and left the cursor alone.
  EXPECT_EQ(CursorX, 32) << "back in the editor's key loop";
}

// ---- New, copy, rename, delete and undo ----

TEST_F(PackTest, NewAndCopyTakeTheNextFreeNameAndOverwriteNothing) {
  MakeLevels("pack", 3);
  // Leaves a gap in the numbers, to show that a new level takes the first free one and not the one
  // after the last.
  fs::remove("pack/level02.txt");
  std::string empty = MapFileText(0, 0, {});
  HeadlessType("\r");
  HeadlessType("ny");  // a new, empty level takes level02.txt
  HeadlessType("nn");  // answered no: nothing
  // End chooses level03.txt, the source of the copy. By now level02.txt exists again, so the next
  // free name is level04.txt.
  Key(ScanEnd);
  HeadlessType("cy");  // a copy of level03.txt takes level04.txt
  HeadlessType("q");
  EXPECT_EQ(RunPack("pack"), 0);
  auto files = FolderBytes("pack");
  // Four files also prove that the declined question created nothing.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files["level01.txt"], LevelText(1));
  EXPECT_EQ(files["level02.txt"], empty);
  EXPECT_EQ(files["level03.txt"], LevelText(3));
  EXPECT_EQ(files["level04.txt"], LevelText(3));
}

TEST_F(PackTest, AFolderWithNoMapShowsSoAndTakesANewLevel) {
  fs::create_directories("none");
  WriteFileBytes("none/notes.md", "not a level");
  HeadlessType("\r\r");  // Enter with nothing to open
  HeadlessMark(1);
  static bool told;
  HeadlessOnMark = +[](int) {
    // "no level" in white on the chosen level's row
    told = false;
    // Looks for any white pixel in the row instead of comparing the text, and starts at x = 8 to
    // pass over the left margin.
    for (int x = 8; x < 640; ++x) told |= HeadlessLastFrame[444][x] == White;
  };
  // The new level is created, confirmed and opened. Space then paints with the clear brush on a
  // clear cell, so the file must still equal an empty map afterwards.
  HeadlessType("ny\r q");
  EXPECT_EQ(RunPack("none"), 0);
  HeadlessOnMark = nullptr;
  EXPECT_TRUE(told);
  EXPECT_EQ(MapFileSystemName(), "none/level01.txt");
  EXPECT_EQ(ReadFileBytes("none/level01.txt"), MapFileText(0, 0, {}));
  EXPECT_EQ(ReadFileBytes("none/notes.md"), "not a level");
}

TEST_F(PackTest, RenameKeepsThePlaceAndNeverReplacesAFile) {
  MakeLevels("pack", 3);
  WriteFileBytes("pack/pack.txt", "level03.txt\r\nlevel01.txt\r\nlevel02.txt\r\n");
  // The name field starts with the old name, level03.txt, which pack.txt puts first. Eleven
  // backspaces empty it, and a name typed without an ending gets .txt. Six backspaces leave
  // "level", so typing 01.txt asks for a name that is taken, and nothing changes.
  struct Case {
    std::string Typed;
    std::set<std::string> Names;
    std::string PackFile;
  } cases[] = {
      {"\b\b\b\b\b\b\b\b\b\b\bfirst\r",
       {"first.txt", "level01.txt", "level02.txt", "pack.txt"},
       "first.txt\r\nlevel01.txt\r\nlevel02.txt\r\n"},
      {"\b\b\b\b\b\b01.txt\r",
       {"level01.txt", "level02.txt", "level03.txt", "pack.txt"},
       "level03.txt\r\nlevel01.txt\r\nlevel02.txt\r\n"},  // level01.txt is there
      {"\b\b\b\b\b\bé.txt\x1b",
       {"level01.txt", "level02.txt", "level03.txt", "pack.txt"},
       "level03.txt\r\nlevel01.txt\r\nlevel02.txt\r\n"},  // Esc: nothing
      {"\b\b\b\b\b\bé.txt\r",
       {"level01.txt", "level02.txt", "levelé.txt", "pack.txt"},
       "levelé.txt\r\nlevel01.txt\r\nlevel02.txt\r\n"},
  };
  for (const Case& c : cases) {
    ResetProgram();
    // A successful rename changes both the folder and pack.txt, so each case needs them rebuilt.
    fs::remove_all("pack");
    MakeLevels("pack", 3);
    WriteFileBytes("pack/pack.txt", "level03.txt\r\nlevel01.txt\r\nlevel02.txt\r\n");
    HeadlessType("\rr" + c.Typed + "q");
    EXPECT_EQ(RunPack("pack"), 0);
    std::set<std::string> names;
    for (const auto& [name, bytes] : FolderBytes("pack")) names.insert(name);
    EXPECT_EQ(names, c.Names) << c.Typed;
    EXPECT_EQ(ReadFileBytes("pack/pack.txt"), c.PackFile) << c.Typed;
    // Comparing names would not notice level01.txt being overwritten by the renamed level; its
    // bytes do.
    EXPECT_EQ(ReadFileBytes("pack/level01.txt"), LevelText(1));
  }
}

TEST_F(PackTest, ADeleteGoesToTheTrashAndUndoBringsItBack) {
  MakeLevels("pack", 3);
  auto before = FolderBytes("pack");
  HeadlessType("\r");
  // Chooses level02.txt, so that the undo has to bring back a level from the middle of the pack.
  Key(ScanRight);
  HeadlessType("dy");
  HeadlessMark(1);
  static std::map<std::string, std::string> during;
  static std::string info;
  static std::string data;
  // The hook cannot reach the fixture's member, so it gets a static copy of the path.
  data = Data;
  // Runs between the delete and the undo, the only moment when the level is in the trash.
  HeadlessOnMark = +[](int) {
    during = FolderBytes("pack");
    info = ReadFileBytes(data + "/Trash/info/level02.txt.trashinfo");
  };
  HeadlessType("uq");
  EXPECT_EQ(RunPack("pack"), 0);
  HeadlessOnMark = nullptr;
  auto gone = before;
  gone.erase("level02.txt");
  EXPECT_EQ(during, gone);
  // The recorded path has to be absolute, although the pack was opened by the relative name
  // "pack"; the 19 characters end with the leading slash.
  EXPECT_EQ(info.substr(0, 19), "[Trash Info]\nPath=/");
  EXPECT_NE(info.find("/pack/level02.txt\nDeletionDate="), std::string::npos) << info;
  EXPECT_EQ(FolderBytes("pack"), before);
  // The undo must clear both halves of the trash entry, the info file and the file itself.
  EXPECT_FALSE(fs::exists(Data + "/Trash/info/level02.txt.trashinfo"));
  EXPECT_FALSE(fs::exists(Data + "/Trash/files/level02.txt"));
}

TEST_F(PackTest, TheOpenLevelIsNeitherDeletedNorRenamed) {
  MakeLevels("pack", 2);
  HeadlessType("\r");
  Key(PackViewCode);
  // The answers to both questions are scripted as well, so a delete or rename that was wrongly
  // offered would go through and show in the folder.
  HeadlessType("dyrx\r");
  HeadlessType("\x1bq");
  EXPECT_EQ(RunFile("pack/level01.txt"), 0);
  // The count would show a delete; reading level01.txt by its name below would show a rename.
  EXPECT_EQ(FolderBytes("pack").size(), 2u);
  EXPECT_EQ(ReadFileBytes("pack/level01.txt"), LevelText(1));
}

// ---- Order ----

TEST_F(PackTest, LevelsComeInTheOrderOfTheirNamesWithNumbersByValue) {
  // Runs of digits compare as numbers: 9 and 09 are equal, so "." against "b" puts level9.txt
  // before level09b.txt. If the names differ only in a leading zero, x02 comes before x2. Letters
  // go by their codes, capitals first. The second case also shows what is no level: pack.txt, a
  // rescue file, an ending in capitals and a bare .txt.
  struct Case {
    std::vector<std::string> Files, Order;
  } cases[] = {
      {{"level10.txt", "level9.txt", "level100.txt", "level09b.txt"},
       {"level9.txt", "level09b.txt", "level10.txt", "level100.txt"}},
      {{"b.txt", "a.txt", "B.txt", "pack.txt", "a.txt.rescue", "c.TXT", ".txt"},
       {"B.txt", "a.txt", "b.txt"}},
      {{"x2.txt", "x02.txt", "x1y.txt"}, {"x1y.txt", "x02.txt", "x2.txt"}},
  };
  for (const Case& c : cases) {
    fs::remove_all("order");
    fs::create_directories("order");
    for (const std::string& name : c.Files) WriteFileBytes("order/" + name, LevelText(1));
    EXPECT_EQ(LevelNames("order"), c.Order);
  }
  std::vector<LevelEntry> levels;
  // A missing folder is reported as an error number, so it can be told from a folder without
  // levels.
  EXPECT_EQ(PackLevels("no-such-folder", levels), ENOENT);
}

TEST_F(PackTest, LinksToFilesAreLevelsAndLinksToNothingAreUnreadableOnes) {
  fs::create_directories("links/sub.txt");
  WriteFileBytes("links/real.txt", LevelText(1));
  // A relative link target is resolved from the link's own folder, so this one points to
  // links/real.txt.
  fs::create_symlink("real.txt", "links/to-real.txt");
  fs::create_symlink("gone.txt", "links/to-gone.txt");
  fs::create_symlink("sub.txt", "links/to-folder.txt");
  // Opening a pipe for reading waits for a writer, so a pipe has to be left out by its type;
  // trying to read it would hang the test.
  ASSERT_EQ(mkfifo("links/fifo.txt", 0600), 0);
  std::vector<LevelEntry> levels;
  ASSERT_EQ(PackLevels("links", levels), 0);
  // The second field is the reason a level cannot be read and is empty for a readable one. The
  // folder, the link to it and the pipe do not appear at all.
  EXPECT_EQ(levels,
            (std::vector<LevelEntry>{
                {"real.txt", ""}, {"to-gone.txt", "a link to no file"}, {"to-real.txt", ""}}));
  LookAtPack("links");
  ASSERT_EQ(PackLevelsSeen().size(), 3u);
  EXPECT_EQ(PackLevelsSeen()[1].Mark, LevelMark::Unreadable);
  EXPECT_EQ(PackLevelsSeen()[1].Finding, "cannot be read: a link to no file");
  // A link is judged by the file it leads to, so it gets the same mark as real.txt.
  EXPECT_EQ(PackLevelsSeen()[2].Mark, PackLevelsSeen()[0].Mark);
}

TEST_F(PackTest, PackFileSetsTheOrderAndMovingWritesIt) {
  MakeLevels("pack", 4);
  // Mixes both line ends with a name that has no file, an empty line and a repeated name. Only the
  // first mention of an existing level counts, and levels not listed follow in name order: 03, 01,
  // then 02 and 04.
  WriteFileBytes("pack/pack.txt", "level03.txt\nnone.txt\n\nlevel01.txt\r\nlevel03.txt\n");
  EXPECT_EQ(LevelNames("pack"),
            (std::vector<std::string>{"level03.txt", "level01.txt", "level02.txt", "level04.txt"}));

  // The order goes from 03, 01, 02, 04 to 01, 02, 03, 04. The file written lists every level,
  // including the two it did not name before.
  HeadlessType("\r>>");  // level03.txt two places later
  Key(ScanHome);
  HeadlessType("<");  // the first stays first
  HeadlessType("q");
  EXPECT_EQ(RunPack("pack"), 0);
  EXPECT_EQ(ReadFileBytes("pack/pack.txt"),
            "level01.txt\r\nlevel02.txt\r\nlevel03.txt\r\nlevel04.txt\r\n");
}

TEST_F(PackTest, NamesWithSpacesAndLettersBeyondAsciiAreLevelsLikeAnyOther) {
  fs::create_directories("pack");
  WriteFileBytes("pack/my level.txt", LevelText(1));
  WriteFileBytes("pack/niveau é.txt", LevelText(2));
  WriteFileBytes("pack/Ünter.txt", LevelText(3));
  LookAtPack("pack");
  // The first byte of Ü in UTF-8 is above all ASCII letters, so that name comes last.
  EXPECT_EQ(SeenNames(), (std::vector<std::string>{"my level.txt", "niveau é.txt", "Ünter.txt"}));
  HeadlessType("\r");
  Key(ScanRight);
  HeadlessType("\r");
  Key(NextLevelCode);
  HeadlessType("q");
  EXPECT_EQ(RunPack("pack"), 0);
  EXPECT_EQ(MapFileSystemName(), "pack/Ünter.txt");
  EXPECT_EQ(MinScore, 3);
}

// ---- Large, broken and changing folders ----

TEST_F(PackTest, AFolderOf200IsCheckedOncePerLevelPerChange) {
  MakeLevels("big", 200);
  // DrawPackView is called here without a run of the program, so the graphics have to be started
  // by hand.
  StartGraphics();
  LookAtPack("big");
  ASSERT_EQ(PackLevelsSeen().size(), 200u);
  // The count adds up over all looks. Drawing and a second look must leave it at 200, and one
  // changed file must raise it by exactly one.
  EXPECT_EQ(PackLevelChecks(), 200);
  for (int chosen : {0, 17, 199}) DrawPackView(chosen);
  LookAtPack("big");
  EXPECT_EQ(PackLevelChecks(), 200) << "nothing changed, nothing checked again";
  WriteFileBytes("big/level05.txt", LevelText(77));
  LookAtPack("big");
  EXPECT_EQ(PackLevelChecks(), 201);
  // Index 4 is level05.txt. Its new text has 17 blocks, the last in column 16, where the old one
  // had only five, so this cell proves that the picture was renewed too.
  EXPECT_EQ(PackLevelsSeen()[4].Grid[1][16], '#');

  HeadlessType("\r");
  Key(ScanEnd);
  HeadlessType("\rq");
  EXPECT_EQ(RunPack("big"), 0);
  EXPECT_EQ(MapFileSystemName(), "big/level200.txt");
}

TEST_F(PackTest, BrokenAndUnreadableFilesShowTheirMarks) {
  fs::create_directories("pack");
  WriteFileBytes("pack/a-clean.txt", MapFileText(0, 0, {"S X"}));
  WriteFileBytes("pack/b-warned.txt", MapFileText(0, 0, {"S X", "", "$"}));
  WriteFileBytes("pack/c-number.txt", "abc\r\n");
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  WriteFileBytes("pack/d-binary.txt", std::string("\0\xff\x1a\r\n\x80", 6));
  WriteFileBytes("pack/e-empty.txt", "");
  WriteFileBytes("pack/f-locked.txt", LevelText(1));
  chmod("pack/f-locked.txt", 0);
  fs::create_directories("pack/g-folder.txt");
  // Root can read a file whatever its mode, so the locked level is then judged by its contents and
  // the permission checks do not apply.
  bool root = geteuid() == 0;
  LookAtPack("pack");
  struct Case {
    const char* Name;
    LevelMark Mark;
  } cases[] = {
      {"a-clean.txt", LevelMark::Clean},
      {"b-warned.txt", LevelMark::Warning},
      {"c-number.txt", LevelMark::Error},
      {"d-binary.txt", LevelMark::Error},
      {"e-empty.txt", LevelMark::Error},
      {"f-locked.txt", root ? LevelMark::Error : LevelMark::Unreadable},
  };
  const auto& seen = PackLevelsSeen();
  ASSERT_EQ(seen.size(), std::size(cases)) << "the folder named .txt is no level";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Name, cases[i].Name);
    EXPECT_EQ(seen[i].Mark, cases[i].Mark) << cases[i].Name << ": " << seen[i].Finding;
    // A finding is present exactly when the mark is not Clean.
    EXPECT_EQ(seen[i].Finding.empty(), cases[i].Mark == LevelMark::Clean) << cases[i].Name;
  }
  if (!root) {
    EXPECT_EQ(seen[5].Finding, "cannot be read: Permission denied");
  }
  EXPECT_NE(seen[2].Finding.find("error: "), std::string::npos) << seen[2].Finding;
  // Each one chosen and opened where it can be: the unreadable one stops
  // the program as a load does.
  HeadlessType("\r");
  // Five steps reach the last of the six levels and the sixth stops at the edge; the way back is
  // the same, so Enter opens a-clean.txt.
  for (int i = 0; i < 6; ++i) Key(ScanRight);
  for (int i = 0; i < 6; ++i) Key(ScanLeft);
  HeadlessType("\rq");
  EXPECT_EQ(RunPack("pack"), 0);
  EXPECT_EQ(MapFileSystemName(), "pack/a-clean.txt");
  if (!root) {
    ResetProgram();
    HeadlessType("\r");
    // The locked file sorts last, so End chooses it. No q follows, since opening it already ends
    // the program, with exit code 5.
    Key(ScanEnd);
    HeadlessType("\r");
    EXPECT_EQ(RunPack("pack"), 5);
  }
}

TEST_F(PackTest, ALevelAddedOrRemovedByAnotherProgramShowsAtTheNextLook) {
  MakeLevels("pack", 3);
  static std::vector<std::vector<std::string>> looks;
  // A static keeps its contents if the test is repeated in the same process, which would spoil the
  // count of three.
  looks.clear();
  // Records the names before it changes the folder, so each change can appear only in the next
  // recorded look.
  HeadlessOnMark = +[](int step) {
    looks.push_back(SeenNames());
    if (step == 1) WriteFileBytes("pack/level00.txt", LevelText(5));
    // The first Right went from level01 to level02, so this removes the level that is chosen at
    // that moment. The next Right must still arrive at level03.
    if (step == 2) fs::remove("pack/level02.txt");
  };
  HeadlessType("\r");
  HeadlessMark(1);
  Key(ScanRight);
  HeadlessMark(2);
  Key(ScanRight);
  HeadlessMark(3);
  HeadlessType("\rq");
  EXPECT_EQ(RunPack("pack"), 0);
  HeadlessOnMark = nullptr;
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0], (std::vector<std::string>{"level01.txt", "level02.txt", "level03.txt"}));
  EXPECT_EQ(looks[1],
            (std::vector<std::string>{"level00.txt", "level01.txt", "level02.txt", "level03.txt"}));
  EXPECT_EQ(looks[2], (std::vector<std::string>{"level00.txt", "level01.txt", "level03.txt"}));
  // The chosen level stays chosen as others come and go: level01, then right.
  EXPECT_EQ(MapFileSystemName(), "pack/level03.txt");
}
}  // namespace
