// Painting with the mouse in the map view, on the headless twin: pointer
// events scripted in order with the keys, at frame pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "support/TestSupport.h"

namespace {
constexpr int Right = 77, Down = 80;
using Cell = std::pair<int, int>;
using Picture = std::vector<uint8_t>;

Picture Screen() {
  const uint8_t* p = &GraphPixels[0][0];
  return Picture(p, p + sizeof GraphPixels);
}

// The middle pixel of a cell.
int Mid(int cell) {
  return cell * CellSize + 5;
}

class MouseTest : public testing::Test {
 protected:
  ScratchDir Dir;
  void SetUp() override {
    ResetProgram();
    std::vector<std::string> rows(MapHeight);
    rows[0] = "S";
    rows[5] = std::string(10, ' ') + "#.*1$%Z";  // (10, 5) onwards; Z is no kind
    WriteFileBytes("map.txt", MapFileText(100, 5, rows));
    HeadlessType("\r");
  }
  void Press(int x, int y) { HeadlessPointer(InputKind::LeftPress, x, y); }
  void Move(int x, int y) { HeadlessPointer(InputKind::LeftMove, x, y); }
  void Release(int x, int y) { HeadlessPointer(InputKind::LeftRelease, x, y); }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  void RightClick(int x, int y) { HeadlessPointer(InputKind::RightPress, x, y); }
  // Runs the program on what is scripted; it must still be waiting at the end.
  void Run() { ASSERT_EQ(RunProgram(), HeadlessKeysRanOut); }
  // The cells holding `code`.
  static std::set<Cell> CellsOf(char code) {
    std::set<Cell> cells;
    for (int y = 0; y < MapHeight; ++y)
      for (int x = 0; x < MapWidth; ++x)
        if (Map[y][x] == static_cast<CellCode>(code)) cells.insert({x, y});
    return cells;
  }
};

TEST_F(MouseTest, ClickPaintsLikeMovingThereAndPressingSpace) {
  HeadlessType("2");
  for (int i = 0; i < 4; ++i) HeadlessKeys({0, Right});
  for (int i = 0; i < 2; ++i) HeadlessKeys({0, Down});
  HeadlessType(" ");
  Run();
  MapGrid keyMap;
  std::memcpy(keyMap, Map, sizeof Map);
  Picture keyPicture = Screen();

  ResetProgram();
  HeadlessType("\r2");
  Click(Mid(35), Mid(22));
  Run();
  EXPECT_EQ(CursorX, 35);
  EXPECT_EQ(CursorY, 22);
  EXPECT_EQ(Map[22][35], '#');
  EXPECT_EQ(std::memcmp(Map, keyMap, sizeof Map), 0);
  EXPECT_TRUE(Screen() == keyPicture) << "the cell and the box as the keys draw them";
}

TEST_F(MouseTest, EveryPixelOfACellTakesThatCell) {
  HeadlessType("2");
  Click(350, 220);  // top-left pixel of (35, 22)
  Click(639, 399);  // bottom-right pixel of the map, (63, 39)
  Click(9, 19);     // bottom-right pixel of (0, 1)
  Run();
  EXPECT_EQ(CellsOf('#'), (std::set<Cell>{{35, 22}, {63, 39}, {0, 1}, {10, 5}}));
}

// The wheel pages the pack view only: in the map view its turns are no
// input, even in the middle of a drag, whose path still starts at the press.
TEST_F(MouseTest, TheWheelIsNoInputInTheMapView) {
  auto drag = [&](bool wheel) {
    ResetProgram();
    HeadlessType("\r2");
    Press(Mid(20), Mid(20));
    if (wheel) {
      HeadlessPointer(InputKind::WheelDown, Mid(50), Mid(35));
      HeadlessPointer(InputKind::WheelUp, Mid(2), Mid(30));
    }
    Move(Mid(30), Mid(20));
    Release(Mid(30), Mid(20));
    if (wheel) HeadlessPointer(InputKind::WheelDown, Mid(40), Mid(10));
    Run();
    std::set<Cell> painted = CellsOf('#');
    return std::make_pair(painted, Screen());
  };
  auto [plainCells, plainPicture] = drag(false);
  auto [wheelCells, wheelPicture] = drag(true);
  std::set<Cell> expected = {{10, 5}};
  for (int x = 20; x <= 30; ++x) expected.insert({x, 20});
  EXPECT_EQ(plainCells, expected);
  EXPECT_EQ(wheelCells, expected);
  EXPECT_TRUE(wheelPicture == plainPicture);
}

// A drag: a press, moves with the button held, a release; the cells painted
// are exactly those the straight paths between the positions cross.
struct DragCase {
  const char* Name;
  std::vector<std::pair<int, int>> Points;  // frame pixels: press, moves, release
};

const DragCase DragCases[] = {
    {"along a row in one move", {{5, 305}, {635, 305}, {635, 305}}},
    {"down a column in one move", {{205, 5}, {205, 399}, {205, 399}}},
    {"corner to corner through cell corners", {{0, 0}, {399, 399}, {399, 399}}},
    {"shallow slope backwards", {{630, 390}, {3, 251}, {3, 251}}},
    {"steep slope", {{317, 12}, {341, 388}, {341, 388}}},
    {"zigzag of fast moves", {{15, 15}, {615, 95}, {25, 195}, {600, 385}, {600, 385}}},
    {"release away from the last move", {{100, 100}, {150, 100}, {150, 190}}},
    {"moves within one cell", {{101, 101}, {103, 107}, {108, 102}, {109, 109}}},
};

void PrintTo(const DragCase& c, std::ostream* out) {
  *out << c.Name;
}

class MouseDragTest : public MouseTest, public testing::WithParamInterface<DragCase> {};

// The cells a straight path from pixel a to pixel b meets, sampled finely.
std::set<Cell> SampledCells(std::pair<int, int> a, std::pair<int, int> b) {
  std::set<Cell> cells;
  const int steps = 20000;
  for (int i = 0; i <= steps; ++i) {
    double x = a.first + 0.5 + (b.first - a.first) * double(i) / steps;
    double y = a.second + 0.5 + (b.second - a.second) * double(i) / steps;
    cells.insert({int(x) / CellSize, int(y) / CellSize});
  }
  return cells;
}

TEST_P(MouseDragTest, PaintsEveryCellCrossedWithoutGaps) {
  const DragCase& c = GetParam();
  std::vector<std::string> rows(MapHeight, std::string(MapWidth, ' '));
  WriteFileBytes("map.txt", MapFileText(0, 0, rows));
  HeadlessType("2");
  const auto& p = c.Points;
  Press(p.front().first, p.front().second);
  for (size_t i = 1; i + 1 < p.size(); ++i) Move(p[i].first, p[i].second);
  Release(p.back().first, p.back().second);
  Run();
  std::set<Cell> painted = CellsOf('#'), crossed;
  size_t cellSteps = 1;  // the cells of a path whose cells share sides
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    std::set<Cell> segment = SampledCells(p[i], p[i + 1]);
    crossed.insert(segment.begin(), segment.end());
    cellSteps += std::abs(p[i + 1].first / CellSize - p[i].first / CellSize) +
                 std::abs(p[i + 1].second / CellSize - p[i].second / CellSize);
  }
  for (const Cell& cell : crossed)
    EXPECT_TRUE(painted.count(cell)) << "gap at (" << cell.first << ", " << cell.second << ")";
  // No more than a path of side-sharing cells needs (fewer where it crosses itself).
  EXPECT_LE(painted.size(), cellSteps);
  EXPECT_EQ(CursorX, p.back().first / CellSize);
  EXPECT_EQ(CursorY, p.back().second / CellSize);
}

INSTANTIATE_TEST_SUITE_P(Drags, MouseDragTest, testing::ValuesIn(DragCases),
                         [](const testing::TestParamInfo<DragCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST_F(MouseTest, ADragThroughTheLegendPaintsOnlyMapCells) {
  std::vector<std::string> rows(MapHeight, std::string(MapWidth, ' '));
  WriteFileBytes("map.txt", MapFileText(0, 0, rows));
  HeadlessType("2");
  Press(55, 385);  // (5, 38)
  Move(55, 455);   // down over the band and the legend
  Move(75, 470);
  Move(75, 375);  // back up into the map at (7, 37)
  Release(75, 375);
  Run();
  EXPECT_EQ(CellsOf('#'), (std::set<Cell>{{5, 38}, {5, 39}, {7, 39}, {7, 38}, {7, 37}}));
  EXPECT_EQ(CursorX, 7);
  EXPECT_EQ(CursorY, 37);
}

TEST_F(MouseTest, MovesWithoutAPressPaintNothing) {
  HeadlessType("2");
  Click(Mid(40), Mid(30));
  Move(Mid(50), Mid(30));  // the button is up again
  Release(Mid(50), Mid(30));
  Run();
  EXPECT_EQ(CellsOf('#'), (std::set<Cell>{{40, 30}, {10, 5}}));
}

// Positions off the map: the empty band under it, the legend, and the black
// bands around the picture.
struct OffMapCase {
  const char* Name;
  int X, Y;
};

const OffMapCase OffMapCases[] = {
    {"band under the map", 5, 400},   {"legend", 20, 412},
    {"last legend row", 30, 465},     {"bottom edge", 300, 479},
    {"left of the picture", -1, 100}, {"right of the picture", 640, 100},
    {"above the picture", 200, -6},   {"below the picture", 200, 480},
};

void PrintTo(const OffMapCase& c, std::ostream* out) {
  *out << c.Name;
}

class MouseOffMapTest : public MouseTest, public testing::WithParamInterface<OffMapCase> {};

TEST_P(MouseOffMapTest, ClicksOffTheMapDoNothing) {
  HeadlessType("2");
  HeadlessKeys({0, Right});
  Run();
  Picture before = Screen();
  MapGrid map;
  std::memcpy(map, Map, sizeof Map);

  ResetProgram();
  HeadlessType("\r2");
  HeadlessKeys({0, Right});
  Click(GetParam().X, GetParam().Y);
  RightClick(GetParam().X, GetParam().Y);
  Run();
  EXPECT_EQ(std::memcmp(Map, map, sizeof Map), 0);
  EXPECT_EQ(CursorX, 32);
  EXPECT_EQ(Brush, BrushBlock);
  EXPECT_TRUE(Screen() == before);
}

INSTANTIATE_TEST_SUITE_P(Positions, MouseOffMapTest, testing::ValuesIn(OffMapCases),
                         [](const testing::TestParamInfo<OffMapCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// The right button picks the brush of the cell under it and redraws nothing.
struct PickCase {
  int X;  // cell column in row 5
  int16_t Brush;
};

TEST_F(MouseTest, RightButtonPicksTheBrushOfTheCell) {
  const PickCase picks[] = {{10, BrushBlock},    {11, BrushPoint}, {12, BrushMeater},
                            {13, BrushMonster1}, {14, BrushKey},   {15, BrushDoor},
                            {16, BrushDoor} /* Z: no kind, the brush stays */};
  for (const PickCase& pick : picks) {
    ResetProgram();
    HeadlessType("\r");
    HeadlessKeys({0, Right});
    Run();
    Picture before = Screen();
    ResetProgram();
    HeadlessType("\r");
    HeadlessKeys({0, Right});
    HeadlessType("b");
    RightClick(Mid(15), Mid(5));  // the door first
    RightClick(Mid(pick.X), Mid(5));
    Run();
    EXPECT_EQ(Brush, pick.Brush) << "cell " << pick.X;
    EXPECT_TRUE(Screen() == before) << "cell " << pick.X;
  }
}

TEST_F(MouseTest, PointerEventsAddNoContinuousPaint) {
  HeadlessType("5z");  // continuous painting of points at (31, 20)
  RightClick(Mid(10), Mid(5));
  Run();
  EXPECT_EQ(Brush, BrushBlock);
  EXPECT_EQ(Map[20][31], '.') << "a pick is no key code: no paint follows it";
}

TEST_F(MouseTest, AClickDuringContinuousPaintingPaintsOnlyItsCell) {
  HeadlessType("5z");
  Click(Mid(20), Mid(8));
  Run();
  EXPECT_EQ(CellsOf('.'), (std::set<Cell>{{31, 20}, {20, 8}, {11, 5}}));
  EXPECT_EQ(CursorX, 20);
}

TEST_F(MouseTest, KeysAndPointerEventsActInTheirOrder) {
  HeadlessType("2");
  Click(Mid(40), Mid(10));
  HeadlessType("3");
  Press(Mid(41), Mid(10));
  HeadlessType("4");  // a brush key in the middle of a drag
  Move(Mid(43), Mid(10));
  Release(Mid(43), Mid(10));
  Run();
  EXPECT_EQ(Map[10][40], '#');
  EXPECT_EQ(Map[10][41], 'X');
  EXPECT_EQ(Map[10][42], 'S');
  EXPECT_EQ(Map[10][43], 'S');
}

TEST_F(MouseTest, TheTextScreensIgnoreThePointer) {
  ResetProgram();
  Click(Mid(31), Mid(20));  // on the banner, before Enter
  HeadlessType("\r2");
  HeadlessType("s");
  Click(Mid(1), Mid(1));  // on the save dialog, between its answers
  HeadlessType("120\r");
  RightClick(Mid(11), Mid(5));
  Press(Mid(2), Mid(2));
  Move(Mid(9), Mid(2));
  HeadlessType("30\rout.txt\r");
  Release(Mid(9), Mid(2));
  Click(Mid(30), Mid(30));  // back on the map
  Run();
  EXPECT_EQ(MinScore, 120);
  std::string saved = ReadFileBytes("out.txt");
  EXPECT_EQ(saved.substr(0, 8), "120 30\r\n");
  EXPECT_EQ(CellsOf('#'), (std::set<Cell>{{30, 30}, {10, 5}}));
  EXPECT_EQ(Brush, BrushBlock);
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '#'), 1) << "only the map's own block";
}

TEST_F(MouseTest, ThePaintedMapIsSaved) {
  HeadlessType("a");
  Press(Mid(1), Mid(39));
  Move(Mid(62), Mid(39));
  Release(Mid(62), Mid(39));
  HeadlessType("s1\r2\rdrawn.txt\rq");
  EXPECT_EQ(RunProgram(), 0);
  std::string saved = ReadFileBytes("drawn.txt");
  std::string lastRow = saved.substr(saved.find("\r\n") + 2 + 66 * 39, 64);
  EXPECT_EQ(lastRow, " " + std::string(62, '$') + " ");
}

}  // namespace
