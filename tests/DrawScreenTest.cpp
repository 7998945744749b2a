// DrawScreen against the plain drawing whose pixels it must leave:
// ClearDevice, DrawCell over every cell row by row, then the legend; on maps
// that put every kind of cell beside every other, on the edges too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "backends/headless/Headless.h"
#include "editor/MapView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "support/TestSupport.h"

namespace {
// The cells with a glyph, clear, and three bytes of no kind.
const std::vector<CellCode> Kinds = {' ', '#', 'X', 'S', '.', '*', '1',
                                     '2', '3', '$', '%', '~', 0,   200};
const int KindCount = static_cast<int>(Kinds.size());

// The squares of the cells drawn after a cell that overlap its square.
struct Offset {
  int Dx, Dy;
};
const Offset LaterNeighbours[] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Every ordered pair (a, b) of kinds as a motif of 3 x 2 cells,
//   c a b
//   b b b
// so that b is drawn after a in each of the overlapping places. Motifs go
// row by row from the top left, or from the bottom right so that they reach
// row 39 and column 63; the cells left over hold a mixture.
void FillEveryPair(bool fromBottomRight) {
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x) Map[y][x] = Kinds[(x * 5 + y * 3) % KindCount];
  constexpr int PerRow = MapWidth / 3;
  for (int pair = 0; pair < KindCount * KindCount; ++pair) {
    CellCode a = Kinds[pair / KindCount], b = Kinds[pair % KindCount];
    int left = 3 * (pair % PerRow), top = 2 * (pair / PerRow);
    if (fromBottomRight) {
      left = MapWidth - 3 - left;
      top = MapHeight - 2 - top;
    }
    Map[top][left + 1] = a;
    Map[top][left + 2] = b;
    for (int i = 0; i < 3; ++i) Map[top + 1][left + i] = b;
  }
}

void FillWith(CellCode code) {
  std::memset(Map, code, sizeof Map);
}

void FillSampleMap() {
  ScratchDir dir;
  WriteFileBytes("map.txt", ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt"));
  MapFileName.Assign("map.txt");
  LoadMap();
}

// A fixed pseudo-random map.
void FillScrambled() {
  uint32_t r = 12345;
  for (auto& row : Map)
    for (auto& cell : row) {
      r = r * 1103515245u + 12345u;
      cell = Kinds[(r >> 16) % KindCount];
    }
}

struct MapCase {
  const char* Name;
  std::function<void()> Fill;
};

std::vector<MapCase> MapCases() {
  std::vector<MapCase> cases = {
      {"EveryPairFromTheTopLeft", [] { FillEveryPair(false); }},
      {"EveryPairAtTheBottomRight", [] { FillEveryPair(true); }},
      {"SampleMap", FillSampleMap},
      {"Scrambled", FillScrambled},
  };
  const char* names[] = {"AllClear",   "AllBlocks",   "AllExits",     "AllStarts", "AllPoints",
                         "AllMeaters", "AllMonster1", "AllMon2",      "AllMon3",   "AllKeys",
                         "AllDoors",   "AllTilde",    "AllZeroBytes", "AllByte200"};
  for (int k = 0; k < KindCount; ++k) {
    CellCode code = Kinds[k];
    cases.push_back({names[k], [code] { FillWith(code); }});
  }
  return cases;
}

void PrintTo(const MapCase& c, std::ostream* out) {
  *out << c.Name;
}

using Pixels = std::vector<uint8_t>;

Pixels Snapshot() {
  return Pixels(&GraphPixels[0][0], &GraphPixels[0][0] + sizeof GraphPixels);
}

// A surface left in a state that DrawScreen must not depend on.
void Scribble() {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
  SetFillStyle(SolidFill, LightGrey);
  Bar(0, 0, GraphWidth - 1, GraphHeight - 1);
  SetColor(Cyan);
  MoveTo(123, 45);
}

// Later calls that rely on the drawing state left behind: the position and
// the fill.
void UseLeftState() {
  LineRel(7, 3);
  Bar(600, 470, 610, 476);
}

void PlainDrawScreen() {
  ClearDevice();
  for (int16_t y = 0; y < MapHeight; ++y)
    for (int16_t x = 0; x < MapWidth; ++x) DrawCell(x, y);
  DrawLegend();
}

long Differing(const Pixels& a, const Pixels& b) {
  long n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class DrawScreenTest : public testing::TestWithParam<MapCase> {
 protected:
  void SetUp() override {
    ResetProgram();
    GetParam().Fill();
  }
};

TEST_P(DrawScreenTest, LeavesThePixelsAndStateOfTheCellByCellDrawing) {
  Scribble();
  PlainDrawScreen();
  Pixels plain = Snapshot();
  UseLeftState();
  Pixels plainAfter = Snapshot();

  Scribble();
  DrawScreen();
  Pixels fast = Snapshot();
  UseLeftState();
  Pixels fastAfter = Snapshot();

  EXPECT_EQ(Differing(fast, plain), 0) << "pixels that differ from the cell-by-cell drawing";
  EXPECT_EQ(Differing(fastAfter, plainAfter), 0)
      << "pixels that differ once later calls use the drawing state left behind";
}

INSTANTIATE_TEST_SUITE_P(Maps, DrawScreenTest, testing::ValuesIn(MapCases()),
                         [](const testing::TestParamInfo<MapCase>& info) {
                           return std::string(info.param.Name);
                         });

// The pair maps above are only worth their name if each holds every ordered
// pair of kinds in each place where a later cell's square overlaps.
TEST(DrawScreenMaps, PairMapsHoldEveryPairInEveryOverlappingPlace) {
  for (bool fromBottomRight : {false, true}) {
    FillEveryPair(fromBottomRight);
    std::vector<bool> seen(KindCount * KindCount * 4, false);
    auto index = [](CellCode code) {
      for (int k = 0; k < KindCount; ++k)
        if (Kinds[k] == code) return k;
      return -1;
    };
    for (int y = 0; y < MapHeight; ++y)
      for (int x = 0; x < MapWidth; ++x)
        for (int d = 0; d < 4; ++d) {
          int nx = x + LaterNeighbours[d].Dx, ny = y + LaterNeighbours[d].Dy;
          if (nx < 0 || nx >= MapWidth || ny >= MapHeight) continue;
          seen[(index(Map[y][x]) * KindCount + index(Map[ny][nx])) * 4 + d] = true;
        }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0)
        << (fromBottomRight ? "bottom-right" : "top-left") << " map";
    // The band under the map shows what row 39 leaves: every kind is there.
    if (fromBottomRight) {
      for (CellCode code : Kinds)
        EXPECT_NE(std::find(Map[MapHeight - 1], Map[MapHeight - 1] + MapWidth, code),
                  Map[MapHeight - 1] + MapWidth)
            << "kind " << int{code} << " missing from row 39";
    }
  }
}

// Outside graphics mode DrawScreen stops the program as every drawing call does.
TEST(DrawScreenStops, WithoutGraphicsItEndsWithTheNotInitializedMessage) {
  ChildEnd r = RunChild([] {
    ResetProgram();
    HeadlessEchoStdout = true;
    DrawScreen();
  });
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stdout, "BGI Error: Graphics not initialized (use InitGraph)\r\n");
}
}  // namespace
