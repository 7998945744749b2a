// The drawing tools on the headless twin: lines, rectangles, fills, the
// stamp and mirror painting, each by the pointer with its modifiers and by
// its control key; every action one step of undo, and the file saved after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "support/TestSupport.h"

namespace {
constexpr int Right = 77, Left = 75, Up = 72, Down = 80;
constexpr int CtrlZ = 26, CtrlY = 25, Esc = 27;

using Grid = std::vector<std::string>;  // 40 rows of 64 cell bytes
using Cell = std::pair<int, int>;       // (x, y)
using Script = std::function<void()>;

Grid EmptyGrid() {
  return Grid(MapHeight, std::string(MapWidth, ' '));
}

Grid MapNow() {
  Grid g;
  for (const auto& row : Map) g.emplace_back(reinterpret_cast<const char*>(row), MapWidth);
  return g;
}

std::vector<uint8_t> PictureNow() {
  const uint8_t* p = &GraphPixels[0][0];
  return {p, p + sizeof GraphPixels};
}

int Px(int cell) {
  return cell * CellSize + 5;  // the cell's middle pixel
}

// The keys that take the cursor from (31, 20), where every run begins, to a
// cell, and on from there: tracked for one script.
int AtX = 31, AtY = 20;
void KeysTo(int x, int y) {
  for (; AtX < x; ++AtX) HeadlessKeys({0, Right});
  for (; AtX > x; --AtX) HeadlessKeys({0, Left});
  for (; AtY < y; ++AtY) HeadlessKeys({0, Down});
  for (; AtY > y; --AtY) HeadlessKeys({0, Up});
}

void Pointer(InputKind kind, Cell at, uint8_t mods = 0) {
  HeadlessPointer(kind, Px(at.first), Px(at.second), mods);
}

// A left press at `from`, a move to `to` and a release there, with `mods`.
void LeftGesture(Cell from, Cell to, uint8_t mods) {
  Pointer(InputKind::LeftPress, from, mods);
  Pointer(InputKind::LeftMove, to, mods);
  Pointer(InputKind::LeftRelease, to, mods);
  AtX = to.first, AtY = to.second;  // the cursor goes to where it ended
}

void MiddleGesture(Cell from, Cell to, uint8_t mods) {
  Pointer(InputKind::MiddlePress, from, mods);
  Pointer(InputKind::MiddleMove, to, mods);
  Pointer(InputKind::MiddleRelease, to, mods);
}

// The keys' way: mark `from`, go to `to`, press the tool's code.
void KeyGesture(Cell from, Cell to, uint8_t code) {
  KeysTo(from.first, from.second);
  HeadlessKeys({MarkCode});
  KeysTo(to.first, to.second);
  HeadlessKeys({code});
}

class ToolsTest : public testing::Test {
 protected:
  ScratchDir Dir;
  Grid Start = EmptyGrid();

  void UseMap(const Grid& grid) {
    Start = grid;
    WriteFileBytes("map.txt", MapFileText(100, 5, grid));
  }
  void SetUp() override { UseMap(EmptyGrid()); }

  // The program on the script, after Enter; it must end waiting for keys.
  int StepLimit = UndoStepLimit;  // the undo ring's, for each run
  Grid RunWith(const std::vector<Script>& parts) {
    ResetProgram();
    SetUndoStepLimit(StepLimit);
    AtX = 31, AtY = 20;
    HeadlessType("\r");
    for (const Script& part : parts) part();
    EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
    return MapNow();
  }

  // The tool's action gives `expected`, as one step that undo takes back
  // and redo repeats, and the file saved afterwards holds it.
  void ExpectOneStep(const Script& action, const Grid& expected, const std::string& what) {
    SCOPED_TRACE(what);
    Script undo = [] { HeadlessKeys({CtrlZ}); }, redo = [] { HeadlessKeys({CtrlY}); };
    // The title marks the edit and names the cell the cursor ended on.
    auto title = [](bool edited) {
      return std::string("VURN map maker - map.txt") + (edited ? " *" : "") + " - " +
             std::to_string(CursorX) + "," + std::to_string(CursorY);
    };
    EXPECT_EQ(RunWith({action}), expected);
    EXPECT_EQ(UndoStepsKept(), 1) << "one step";
    EXPECT_EQ(MapEdited(), expected != Start);
    EXPECT_EQ(HeadlessTitle, title(expected != Start));
    EXPECT_EQ(RunWith({action, undo}), Start) << "undone in one step";
    EXPECT_EQ(UndoStepsKept(), 0);
    EXPECT_EQ(HeadlessTitle, title(false));
    EXPECT_EQ(RunWith({action, undo, redo}), expected) << "redone in one step";
    RunWith({action, [] { HeadlessType("s7\r8\rsaved.txt\r"); }});
    EXPECT_TRUE(ReadFileBytes("saved.txt") == MapFileText(7, 8, expected)) << "the saved file";
  }
};

Grid With(Grid g, const std::vector<Cell>& cells, char code) {
  for (auto [x, y] : cells) g[y][x] = code;
  return g;
}

// ---- Lines ----

struct LineCase {
  const char* Name;
  Cell From, To;
  std::vector<Cell> Cells;  // every cell of the line, in any order
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.Name;
}

const LineCase LineCases[] = {
    {"right", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
    {"left", {6, 3}, {2, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
    {"down", {4, 1}, {4, 5}, {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}},
    {"up", {4, 5}, {4, 1}, {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}},
    // Exact diagonals pass the corners: the step along the row first, from
    // the upper end.
    {"down right", {2, 2}, {5, 5}, {{2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}}},
    {"up left", {5, 5}, {2, 2}, {{2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}}},
    {"down left", {5, 2}, {2, 5}, {{5, 2}, {4, 2}, {4, 3}, {3, 3}, {3, 4}, {2, 4}, {2, 5}}},
    {"up right", {2, 5}, {5, 2}, {{5, 2}, {4, 2}, {4, 3}, {3, 3}, {3, 4}, {2, 4}, {2, 5}}},
    {"shallow", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {4, 1}}},
    {"steep", {0, 0}, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4}}},
    {"one cell", {63, 39}, {63, 39}, {{63, 39}}},
    {"corner to corner", {63, 0}, {0, 39}, {}},  // checked by its properties below
};

class LineTest : public ToolsTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, TakesEveryCellTheLineCrossesInOneStep) {
  const LineCase& c = GetParam();
  Script byPointer = [&] { HeadlessType("2"), LeftGesture(c.From, c.To, PointerShift); };
  Script byKeys = [&] { HeadlessType("2"), KeyGesture(c.From, c.To, LineCode); };
  Grid drawn = RunWith({byPointer});
  std::vector<Cell> cells;
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      if (drawn[y][x] == '#') cells.push_back({x, y});
  if (!c.Cells.empty()) {
    EXPECT_EQ(std::set<Cell>(cells.begin(), cells.end()),
              std::set<Cell>(c.Cells.begin(), c.Cells.end()));
  }
  // No gaps: as many cells as columns and rows crossed, each pair of
  // neighbours in the line sharing a side, both ends in it.
  int dx = std::abs(c.To.first - c.From.first), dy = std::abs(c.To.second - c.From.second);
  EXPECT_EQ(static_cast<int>(cells.size()), dx + dy + 1);
  std::set<Cell> set(cells.begin(), cells.end());
  EXPECT_TRUE(set.count(c.From) && set.count(c.To));
  std::sort(cells.begin(), cells.end(), [&](Cell a, Cell b) {
    auto along = [&](Cell p) {
      return std::abs(p.first - c.From.first) + std::abs(p.second - c.From.second);
    };
    return along(a) < along(b);
  });
  for (size_t i = 1; i < cells.size(); ++i)
    EXPECT_EQ(std::abs(cells[i].first - cells[i - 1].first) +
                  std::abs(cells[i].second - cells[i - 1].second),
              1)
        << "a gap after cell " << i - 1;
  EXPECT_EQ(CursorX, c.To.first);
  EXPECT_EQ(CursorY, c.To.second);

  ExpectOneStep(byPointer, drawn, "Shift and the left button");
  ExpectOneStep(byKeys, drawn, "Ctrl+K, then Ctrl+L");
}

INSTANTIATE_TEST_SUITE_P(Directions, LineTest, testing::ValuesIn(LineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// ---- Rectangles ----

struct RectangleCase {
  const char* Name;
  Cell From, To;
};
void PrintTo(const RectangleCase& c, std::ostream* os) {
  *os << c.Name;
}

const RectangleCase RectangleCases[] = {
    {"top left to bottom right", {3, 4}, {8, 7}},
    {"bottom right to top left", {8, 7}, {3, 4}},
    {"top right to bottom left", {8, 4}, {3, 7}},
    {"bottom left to top right", {3, 7}, {8, 4}},
    {"one column", {60, 2}, {60, 38}},
    {"one cell", {0, 0}, {0, 0}},
    {"the whole map", {63, 39}, {0, 0}},
};

class RectangleTest : public ToolsTest, public testing::WithParamInterface<RectangleCase> {};

TEST_P(RectangleTest, OutlineAndFilledFromAnyTwoOppositeCorners) {
  const RectangleCase& c = GetParam();
  int x0 = std::min(c.From.first, c.To.first), x1 = std::max(c.From.first, c.To.first);
  int y0 = std::min(c.From.second, c.To.second), y1 = std::max(c.From.second, c.To.second);
  for (bool filled : {false, true}) {
    Grid expected = Start;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (filled || x == x0 || x == x1 || y == y0 || y == y1) expected[y][x] = '.';
    uint8_t mods = filled ? PointerCtrl | PointerShift : PointerCtrl;
    uint8_t code = filled ? FilledRectangleCode : RectangleCode;
    ExpectOneStep([&] { HeadlessType("5"), LeftGesture(c.From, c.To, mods); }, expected,
                  filled ? "Ctrl+Shift and the left button" : "Ctrl and the left button");
    ExpectOneStep([&] { HeadlessType("5"), KeyGesture(c.From, c.To, code); }, expected,
                  filled ? "Ctrl+B" : "Ctrl+R");
  }
}

INSTANTIATE_TEST_SUITE_P(Corners, RectangleTest, testing::ValuesIn(RectangleCases),
                         [](const testing::TestParamInfo<RectangleCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// ---- Fills ----

// A box of blocks from (10, 10) to (20, 15), a diagonal wall of blocks that
// only touch at corners cutting off the top-left corner of the map, and a
// wall down column 40 with a door in it at row 30.
Grid FillMap() {
  Grid g = EmptyGrid();
  for (int x = 10; x <= 20; ++x) g[10][x] = g[15][x] = '#';
  for (int y = 10; y <= 15; ++y) g[y][10] = g[y][20] = '#';
  for (int i = 0; i <= 6; ++i) g[6 - i][i] = '#';
  for (int y = 0; y < MapHeight; ++y) g[y][40] = '#';
  g[30][40] = '%';
  return g;
}

struct FillCase {
  const char* Name;
  Cell At;
  std::function<bool(int x, int y)> Takes;  // which cells take the brush
};
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.Name;
}

const FillCase FillCases[] = {
    {"inside the box", {12, 12}, [](int x, int y) { return x > 10 && x < 20 && y > 10 && y < 15; }},
    {"behind the corner wall, to the map's edges", {0, 0}, [](int x, int y) { return x + y < 6; }},
    // The region right of column 40 reaches the right edge, and does not
    // run on from column 63 into column 0 of the next row.
    {"right of the wall", {63, 39}, [](int x, int) { return x > 40; }},
    {"the walls of blocks",
     {10, 10},
     [](int x, int y) {
       bool box = (x >= 10 && x <= 20 && (y == 10 || y == 15)) ||
                  (y >= 10 && y <= 15 && (x == 10 || x == 20));
       return box;
     }},
    {"one door", {40, 30}, [](int x, int y) { return x == 40 && y == 30; }},
    {"between the walls",
     {30, 5},
     [](int x, int y) {
       bool inBox = x >= 10 && x <= 20 && y >= 10 && y <= 15;
       return x < 40 && x + y > 6 && !inBox;
     }},
};

class FillTest : public ToolsTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, TheRegionOfTheCellsCodeTakesTheBrush) {
  const FillCase& c = GetParam();
  UseMap(FillMap());
  Grid expected = Start;
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      if (c.Takes(x, y)) expected[y][x] = '*';
  ExpectOneStep([&] { HeadlessType("6"), Pointer(InputKind::LeftPress, c.At, PointerAlt); },
                expected, "Alt and the left button");
  ExpectOneStep(
      [&] {
        HeadlessType("6");
        Pointer(InputKind::LeftPress, c.At);  // the first click paints the cell ...
        Pointer(InputKind::LeftRelease, c.At);
        Pointer(InputKind::LeftPress, c.At, PointerDouble);  // ... the second fills instead
        Pointer(InputKind::LeftRelease, c.At);
      },
      expected, "a double-click");
  ExpectOneStep(
      [&] {
        HeadlessType("6");
        KeysTo(c.At.first, c.At.second);
        HeadlessKeys({FillCode});
      },
      expected, "Ctrl+F");
}

INSTANTIATE_TEST_SUITE_P(Regions, FillTest, testing::ValuesIn(FillCases),
                         [](const testing::TestParamInfo<FillCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(ToolsTest, AFillWithTheRegionsOwnCodeIsNoStep) {
  UseMap(FillMap());
  RunWith({[] {
    HeadlessType("2");
    Pointer(InputKind::LeftPress, {10, 10}, PointerAlt);
    AtX = AtY = 10;  // the fill leaves the cursor there
    KeysTo(40, 0);
    HeadlessKeys({FillCode});
  }});
  EXPECT_EQ(MapNow(), Start);
  EXPECT_EQ(UndoStepsKept(), 0);
}

TEST_F(ToolsTest, ADoubleClickFillsOnlyAfterAPlainClickOnTheSameCell) {
  UseMap(FillMap());
  Grid inside = Start;
  for (int y = 11; y < 15; ++y)
    for (int x = 11; x < 20; ++x) inside[y][x] = '*';
  // With continuous painting on, the click's paint belongs to the run; the
  // fill takes the region the cell belonged to before it, as a step of its own.
  Grid continuous = RunWith({[] {
    HeadlessType("6z");
    Pointer(InputKind::LeftPress, {12, 12});
    Pointer(InputKind::LeftRelease, {12, 12});
    Pointer(InputKind::LeftPress, {12, 12}, PointerDouble);
    Pointer(InputKind::LeftRelease, {12, 12});
  }});
  Grid runOnly = With(Start, {{31, 20}}, '*');  // what "z" painted
  for (int y = 11; y < 15; ++y)
    for (int x = 11; x < 20; ++x) runOnly[y][x] = '*';
  EXPECT_EQ(continuous, runOnly);
  EXPECT_EQ(UndoStepsKept(), 2);
  // A second press after a drag, after a line or on another cell paints.
  struct Case {
    const char* Name;
    Script First;
    Cell Second;
    Grid Expected;
  };
  const Case cases[] = {
      {"after a drag",
       [] {
         Pointer(InputKind::LeftPress, {11, 12});
         Pointer(InputKind::LeftMove, {12, 12});
         Pointer(InputKind::LeftRelease, {12, 12});
       },
       {12, 12},
       With(Start, {{11, 12}, {12, 12}}, '*')},
      {"after a line",
       [] {
         HeadlessType("5"), LeftGesture({11, 12}, {19, 12}, PointerShift), HeadlessType("6");
       },
       {19, 12},
       With(With(Start,
                 {{11, 12}, {12, 12}, {13, 12}, {14, 12}, {15, 12}, {16, 12}, {17, 12}, {18, 12}},
                 '.'),
            {{19, 12}}, '*')},
      {"on another cell",
       [] {
         Pointer(InputKind::LeftPress, {12, 12});
         Pointer(InputKind::LeftRelease, {12, 12});
       },
       {13, 12},
       With(Start, {{12, 12}, {13, 12}}, '*')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RunWith({[&] {
                HeadlessType("6");
                c.First();
                Pointer(InputKind::LeftPress, c.Second, PointerDouble);
                Pointer(InputKind::LeftRelease, c.Second);
              }}),
              c.Expected);
  }
  // With Shift, a double-click draws its line.
  EXPECT_EQ(RunWith({[] {
              HeadlessType("6");
              Pointer(InputKind::LeftPress, {12, 12});
              Pointer(InputKind::LeftRelease, {12, 12});
              Pointer(InputKind::LeftPress, {12, 12}, PointerDouble | PointerShift);
              Pointer(InputKind::LeftRelease, {14, 12}, PointerShift);
            }}),
            With(Start, {{12, 12}, {13, 12}, {14, 12}}, '*'));
  EXPECT_EQ(RunWith({[] {
              HeadlessType("6");
              Pointer(InputKind::LeftPress, {12, 12});
              Pointer(InputKind::LeftRelease, {12, 12});
              Pointer(InputKind::LeftPress, {12, 12}, PointerDouble);
            }}),
            inside);
}

// ---- The stamp ----

// A 3 x 3 pattern at (2, 2), of codes that differ every way it can be turned.
Grid StampMap() {
  Grid g = EmptyGrid();
  g[2].replace(2, 3, "#.*");
  g[3].replace(2, 3, "$%1");
  g[4].replace(2, 3, "23#");
  return g;
}

struct StampCase {
  const char* Name;
  Cell At;            // where the stamp's middle cell goes
  uint8_t Flip;       // 0, or the flip key pressed before placing
  bool FlipX, FlipY;  // what that flip does
};
void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.Name;
}

const StampCase StampCases[] = {
    {"inside", {30, 20}, 0, false, false},
    {"left right", {30, 20}, FlipLeftRightCode, true, false},
    {"top bottom", {30, 20}, FlipTopBottomCode, false, true},
    {"half turn", {30, 20}, HalfTurnCode, true, true},
    {"over the left edge", {0, 20}, FlipLeftRightCode, true, false},
    {"over the right edge", {63, 20}, 0, false, false},
    {"over the top edge", {30, 0}, FlipTopBottomCode, false, true},
    {"over the bottom edge", {30, 39}, HalfTurnCode, true, true},
    {"over the top left corner", {0, 0}, HalfTurnCode, true, true},
    {"over the bottom right corner", {63, 39}, 0, false, false},
    {"on itself", {3, 3}, HalfTurnCode, true, true},
};

class StampTest : public ToolsTest, public testing::WithParamInterface<StampCase> {};

TEST_P(StampTest, PlacesTheCopyFlippedAndClippedAtTheMapsEdges) {
  const StampCase& c = GetParam();
  UseMap(StampMap());
  Grid expected = Start;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      int tx = c.At.first - 1 + x, ty = c.At.second - 1 + y;
      if (tx < 0 || tx >= MapWidth || ty < 0 || ty >= MapHeight) continue;
      int sx = c.FlipX ? 2 - x : x, sy = c.FlipY ? 2 - y : y;
      expected[ty][tx] = Start[2 + sy][2 + sx];
    }
  auto flip = [&] {
    if (c.Flip) HeadlessKeys({c.Flip});
  };
  // Copied by the middle button, placed with Shift and the middle button,
  // moving over another cell first.
  Script copyByPointer = [&] { MiddleGesture({4, 4}, {2, 2}, 0), flip(); };
  ExpectOneStep(
      [&] {
        copyByPointer();
        Pointer(InputKind::MiddlePress, {40, 30}, PointerShift);
        Pointer(InputKind::MiddleMove, {50, 10}, PointerShift);
        Pointer(InputKind::MiddleMove, c.At, PointerShift);
        Pointer(InputKind::MiddleRelease, c.At, PointerShift);
      },
      expected, "the middle button");
  // Copied with Ctrl+K and Ctrl+D, placed with the arrows and Ctrl+V.
  ExpectOneStep(
      [&] {
        KeyGesture({2, 2}, {4, 4}, CopyCode), flip();
        KeysTo(c.At.first, c.At.second);
        HeadlessKeys({PlaceCode});
      },
      expected, "the keys");
}

INSTANTIATE_TEST_SUITE_P(Places, StampTest, testing::ValuesIn(StampCases),
                         [](const testing::TestParamInfo<StampCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(ToolsTest, ACutClearsTheRectangleAsOneStepAndThePlaceIsAnother) {
  UseMap(StampMap());
  Grid cleared = EmptyGrid();
  ExpectOneStep(
      [] {
        MiddleGesture({2, 2}, {4, 4}, PointerCtrl);
      },
      cleared, "Ctrl and the middle button");
  ExpectOneStep([] { KeyGesture({4, 4}, {2, 2}, CutCode); }, cleared, "Ctrl+X");
  // Alt+O gives 0 and then 24, the code of Ctrl+X.
  ExpectOneStep(
      [] {
        KeysTo(2, 2), HeadlessKeys({MarkCode}), KeysTo(4, 4);
        HeadlessKeys({0, CutCode});
      },
      cleared, "Alt+O");
  Grid moved = EmptyGrid();
  moved[20].replace(30, 3, "#.*");
  moved[21].replace(30, 3, "$%1");
  moved[22].replace(30, 3, "23#");
  RunWith({[] { KeyGesture({2, 2}, {4, 4}, CutCode), KeysTo(31, 21), HeadlessKeys({PlaceCode}); }});
  EXPECT_EQ(MapNow(), moved);
  EXPECT_EQ(UndoStepsKept(), 2);
}

TEST_F(ToolsTest, AHalfTurnedWholeMapStampTurnsTheMap) {
  UseMap(StampMap());
  Grid turned = EmptyGrid();
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x) turned[MapHeight - 1 - y][MapWidth - 1 - x] = Start[y][x];
  ExpectOneStep(
      [] {
        MiddleGesture({0, 0}, {63, 39}, 0);
        HeadlessKeys({0, HalfTurnCode});  // Alt+T
        KeysTo(32, 20);
        HeadlessKeys({PlaceCode});
      },
      turned, "copy all, turn, place");
}

TEST_F(ToolsTest, NothingToPlaceBeforeACopyAndNoShapeBeforeAMark) {
  UseMap(StampMap());
  RunWith({[] {
    HeadlessType("2");
    HeadlessKeys({PlaceCode, LineCode, RectangleCode, FilledRectangleCode, CopyCode, CutCode});
    Pointer(InputKind::MiddlePress, {30, 20}, PointerShift);
    Pointer(InputKind::MiddleRelease, {30, 20}, PointerShift);
  }});
  EXPECT_EQ(MapNow(), Start);
  EXPECT_EQ(UndoStepsKept(), 0);
}

// ---- Mirror painting ----

struct MirrorCase {
  const char* Name;
  int Presses;               // of Ctrl+W: 1 left-right, 2 top-bottom, 3 both, 4 off again
  std::vector<Cell> Images;  // of cell (2, 3)
};
void PrintTo(const MirrorCase& c, std::ostream* os) {
  *os << c.Name;
}

const MirrorCase MirrorCases[] = {
    {"left right", 1, {{61, 3}}},
    {"top bottom", 2, {{2, 36}}},
    {"both", 3, {{61, 3}, {2, 36}, {61, 36}}},
    {"off again", 4, {}},
};

class MirrorTest : public ToolsTest, public testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorTest, EveryStrokeIsAlsoPaintedAboutTheCentreLines) {
  const MirrorCase& c = GetParam();
  auto mirrorOn = [&] {
    for (int i = 0; i < c.Presses; ++i) HeadlessKeys({MirrorCode});
  };
  auto images = [&](const std::vector<Cell>& cells) {
    std::vector<Cell> all = cells;
    for (auto [x, y] : cells)
      for (auto [ix, iy] : c.Images) {
        int mx = ix == 2 ? x : MapWidth - 1 - x, my = iy == 3 ? y : MapHeight - 1 - y;
        all.push_back({mx, my});
      }
    return all;
  };
  ExpectOneStep(
      [&] {
        mirrorOn(), HeadlessType("2");
        KeysTo(2, 3);
        HeadlessType(" ");
      },
      With(Start, images({{2, 3}}), '#'), "Space");
  ExpectOneStep(
      [&] {
        mirrorOn(), HeadlessType("2");
        Pointer(InputKind::LeftPress, {2, 3});
        Pointer(InputKind::LeftMove, {4, 3});
        Pointer(InputKind::LeftRelease, {4, 3});
      },
      With(Start, images({{2, 3}, {3, 3}, {4, 3}}), '#'), "a drag");
  ExpectOneStep(
      [&] {
        mirrorOn(), HeadlessType("2"), LeftGesture({2, 3}, {2, 6}, PointerShift);
      },
      With(Start, images({{2, 3}, {2, 4}, {2, 5}, {2, 6}}), '#'), "a line");
  // Continuous painting from z to x: one step with its images.
  ExpectOneStep(
      [&] {
        mirrorOn(), HeadlessType("5");
        KeysTo(2, 3);
        HeadlessType("z");
        KeysTo(3, 3);
        HeadlessType("x");
      },
      With(Start, images({{2, 3}, {3, 3}}), '.'), "continuous painting");
}

INSTANTIATE_TEST_SUITE_P(Axes, MirrorTest, testing::ValuesIn(MirrorCases),
                         [](const testing::TestParamInfo<MirrorCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(ToolsTest, AMirroredStampIsPlacedTurnedOnTheOtherSide) {
  UseMap(StampMap());
  Grid expected = Start;
  // The copy placed back on itself, and its image about the vertical line.
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) expected[y][MapWidth - 1 - x] = Start[y][x];
  ExpectOneStep(
      [] {
        KeyGesture({2, 2}, {4, 4}, CopyCode);
        HeadlessKeys({MirrorCode});
        KeysTo(3, 3);
        HeadlessKeys({PlaceCode});
      },
      expected, "mirror left-right");
}

// ---- The gestures: previews, cancelling, continuous painting ----

TEST_F(ToolsTest, APreviewShowsTheShapeWhileHeldAndLeavesNoTraceWhenCancelled) {
  UseMap(FillMap());
  Script before = [] { HeadlessType("2"), KeysTo(30, 20); };
  Grid start = RunWith({before});
  std::vector<uint8_t> shown = PictureNow();

  // Held: the line shows as drawn, the map is as it was.
  Script press = [] {
    Pointer(InputKind::LeftPress, {22, 5}, PointerShift);
    Pointer(InputKind::LeftMove, {60, 37}, PointerShift);  // a longer line first
    Pointer(InputKind::LeftMove, {30, 9}, PointerShift);
  };
  EXPECT_EQ(RunWith({before, press}), start);
  std::vector<uint8_t> held = PictureNow();
  EXPECT_TRUE(held != shown);
  Grid drawn = RunWith({before, press, [] {
                          Pointer(InputKind::LeftRelease, {30, 9}, PointerShift);
                        }});
  std::vector<uint8_t> after = PictureNow();
  // Each cell of the line shows inside its square as the drawn line shows it.
  int lineCells = 0;
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x) {
      if (drawn[y][x] == start[y][x] || (x == 30 && y == 9)) continue;
      ++lineCells;
      for (int py = y * CellSize + 1; py < y * CellSize + CellSize; ++py)
        for (int px = x * CellSize + 1; px < x * CellSize + CellSize; ++px)
          ASSERT_EQ(held[py * GraphWidth + px], after[py * GraphWidth + px])
              << "cell (" << x << ", " << y << ")";
    }
  EXPECT_GT(lineCells, 8);

  // Esc, a release off the map, or another key: the picture as before the
  // press, nothing drawn, no step.
  struct Cancel {
    const char* Name;
    Script Do;
  };
  const Cancel cancels[] = {
      {"Esc", [] { HeadlessKeys({Esc}); }},
      {"a release off the map",
       [] { HeadlessPointer(InputKind::LeftRelease, 300, 450, PointerShift); }},
      {"a release off the window", [] { HeadlessPointer(InputKind::LeftRelease, -40, 100, 0); }},
  };
  for (const Cancel& cancel : cancels) {
    SCOPED_TRACE(cancel.Name);
    EXPECT_EQ(RunWith({before, press, cancel.Do}), start);
    EXPECT_TRUE(PictureNow() == shown);
    EXPECT_EQ(UndoStepsKept(), 0);
    EXPECT_FALSE(MapEdited());
  }
  // After Esc the rest of the gesture draws nothing.
  EXPECT_EQ(RunWith({before, press,
                     [] {
                       HeadlessKeys({Esc});
                       Pointer(InputKind::LeftMove, {40, 9}, PointerShift);
                       Pointer(InputKind::LeftRelease, {40, 9}, PointerShift);
                     }}),
            start);
  // A key other than Esc takes the preview away and then acts as always.
  RunWith({before, press, [] { HeadlessKeys({0, Right}); }});
  std::vector<uint8_t> moved = PictureNow();
  RunWith({before, [] { HeadlessKeys({0, Right}); }});
  EXPECT_TRUE(moved == PictureNow());
}

TEST_F(ToolsTest, EveryShapesPreviewIsTakenAwayCleanly) {
  UseMap(StampMap());
  Script before = [] { HeadlessType("3"), KeyGesture({2, 2}, {4, 4}, CopyCode); };
  RunWith({before});
  std::vector<uint8_t> shown = PictureNow();
  struct Held {
    const char* Name;
    InputKind Press, Move;
    uint8_t Mods;
  };
  const Held gestures[] = {
      {"line", InputKind::LeftPress, InputKind::LeftMove, PointerShift},
      {"rectangle", InputKind::LeftPress, InputKind::LeftMove, PointerCtrl},
      {"filled rectangle", InputKind::LeftPress, InputKind::LeftMove, PointerCtrl | PointerShift},
      {"selection", InputKind::MiddlePress, InputKind::MiddleMove, 0},
      {"cut", InputKind::MiddlePress, InputKind::MiddleMove, PointerCtrl},
      {"stamp", InputKind::MiddlePress, InputKind::MiddleMove, PointerShift},
  };
  for (const Held& g : gestures) {
    SCOPED_TRACE(g.Name);
    RunWith({before, [&] {
               Pointer(g.Press, {3, 3}, g.Mods);
               Pointer(g.Move, {62, 38}, g.Mods);
             }});
    EXPECT_TRUE(PictureNow() != shown) << "a preview shows";
    EXPECT_EQ(RunWith({before,
                       [&] {
                         Pointer(g.Press, {3, 3}, g.Mods);
                         Pointer(g.Move, {62, 38}, g.Mods);
                         HeadlessKeys({Esc});
                       }}),
              Start);
    EXPECT_TRUE(PictureNow() == shown) << "and goes with Esc";
  }
}

TEST_F(ToolsTest, EscWithoutAGestureDoesNothing) {
  Script paint = [] { HeadlessType("2 "), HeadlessKeys({0, Right}); };
  Grid g = RunWith({paint});
  std::vector<uint8_t> without = PictureNow();
  EXPECT_EQ(RunWith({paint, [] { HeadlessKeys({Esc, 0, Esc}); }}), g);
  EXPECT_TRUE(PictureNow() == without);
  EXPECT_EQ(CursorX, 32);
  EXPECT_EQ(UndoStepsKept(), 1);
  // With continuous painting on, Esc is a code like Ctrl-C, which no row of
  // the table takes: the loop paints after it.
  auto continuous = [](int code) {
    return [code] { HeadlessType("2z5"), HeadlessKeys({0, Right, code, 0, Down}); };
  };
  Grid byCtrlC = RunWith({continuous(3)});
  std::vector<uint8_t> pictureCtrlC = PictureNow();
  EXPECT_EQ(RunWith({continuous(Esc)}), byCtrlC);
  EXPECT_TRUE(PictureNow() == pictureCtrlC);
  EXPECT_EQ(byCtrlC[21][32], '.');
}

TEST_F(ToolsTest, AToolEndsContinuousPaintingFirst) {
  // "z" paints (31, 20) and (32, 20); the line is a step of its own, and
  // after it a move paints nothing.
  Grid g = RunWith({[] {
    HeadlessType("2z");
    HeadlessKeys({0, Right});
    LeftGesture({10, 5}, {14, 5}, PointerShift);
    HeadlessKeys({0, Down});
  }});
  EXPECT_EQ(UndoStepsKept(), 2);
  EXPECT_EQ(g[5][13], '#');
  EXPECT_EQ(g[6][14], ' ') << "continuous painting is off";
  Grid k = RunWith({[] {
    HeadlessType("2z");
    HeadlessKeys({0, Right, MarkCode, 0, Right, LineCode, 0, Down});
  }});
  EXPECT_EQ(UndoStepsKept(), 2);
  EXPECT_EQ(k[21][33], ' ');
  EXPECT_EQ(k[20][33], '#');
}

// ---- The keys ----

TEST_F(ToolsTest, TheToolsCodesAreFreeAndTheirScanCodeAliasesActAlike) {
  const uint8_t codes[] = {
      FilledRectangleCode, FlipLeftRightCode, FillCode,          MarkCode,  LineCode,   CopyCode,
      RectangleCode,       HalfTurnCode,      FlipTopBottomCode, PlaceCode, MirrorCode, CutCode};
  // Codes the key table takes, and those the editor names for keys that do
  // nothing there or for the line editor (Ctrl+A, C, D, F, S, Backspace, Tab,
  // Enter, Esc), and undo and redo.
  const std::set<int> taken{0, 1, 3, 4, 6, 8, 9, 10, 13, 19, 25, 26, 27};
  std::set<int> seen;
  for (uint8_t code : codes) {
    EXPECT_TRUE(seen.insert(code).second) << int(code) << " twice";
    EXPECT_EQ(taken.count(code), 0u) << int(code);
    EXPECT_LT(code, 32) << "a control code, no character";
  }
  UseMap(StampMap());
  for (uint8_t code : codes) {
    SCOPED_TRACE(int(code));
    auto run = [&](bool alias) {
      return [code, alias] {
        HeadlessType("2");
        KeyGesture({2, 2}, {4, 4}, CopyCode);
        KeyGesture({2, 3}, {5, 6}, alias ? 0 : code);
        if (alias) HeadlessKeys({code});
        KeysTo(8, 8);
        HeadlessKeys({PlaceCode});  // shows what a flip did to the stamp
      };
    };
    Grid plain = RunWith({run(false)});
    std::vector<uint8_t> picture = PictureNow();
    EXPECT_EQ(RunWith({run(true)}), plain);
    EXPECT_TRUE(PictureNow() == picture);
  }
}

// ---- The undo ring ----

using UndoRingTest = ToolsTest;

TEST_F(UndoRingTest, AFewStepsOfTheWholeMapWrapTheRing) {
  // Five fills of the whole map in turn with blocks and points, in a ring
  // of room for three such steps.
  StepLimit = 3;
  Script fills = [] {
    for (int i = 0; i < 5; ++i) HeadlessType(i % 2 ? "5" : "2"), HeadlessKeys({FillCode});
  };
  auto undos = [](int n) {
    return [n] {
      for (int i = 0; i < n; ++i) HeadlessKeys({CtrlZ});
    };
  };
  Grid blocks(MapHeight, std::string(MapWidth, '#'));
  Grid points(MapHeight, std::string(MapWidth, '.'));
  EXPECT_EQ(RunWith({fills}), blocks);
  EXPECT_EQ(UndoStepsKept(), 3);
  EXPECT_EQ(RunWith({fills, undos(1)}), points);
  EXPECT_EQ(RunWith({fills, undos(3)}), points) << "back to the second fill";
  EXPECT_EQ(RedoStepsKept(), 3);
  EXPECT_EQ(RunWith({fills, undos(4)}), points) << "the fourth undo finds nothing";
  EXPECT_EQ(RunWith({fills, undos(4),
                     [] {
                       for (int i = 0; i < 3; ++i) HeadlessKeys({CtrlY});
                     }}),
            blocks);
  EXPECT_EQ(RedoStepsKept(), 0);
}

}  // namespace
