// Speed of the editor's core on the headless twin: drawing against a plain
// clear, a cursor move and a paint against one cell, the drawing tools'
// whole-map strokes against DrawScreen, a frame's way to the window against
// a plain copy, and the map file with its system calls.
// bench/run-all turns the pairs into ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "editor/PackView.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FileState.h"
#include "pc/Backend.h"
#include "pc/Surface.h"
#include "pc/System.h"
#include "pc/TextScreen.h"

namespace {
// Every cell code the view knows, and one byte it does not.
constexpr char EveryKind[] = " #XS.*123$%~";
constexpr int EveryKindCount = sizeof EveryKind - 1;

void FillEveryKind() {
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      Map[y][x] = static_cast<CellCode>(EveryKind[(y * 7 + x) % EveryKindCount]);
}

void EnterGraphics() {
  ResetProgram();
  int16_t driver = 9, mode = 2;
  InitGraph(driver, mode, "");
}

uint8_t Frame[GraphHeight][GraphWidth];
uint8_t FrameCopy[GraphHeight][GraphWidth];
uint32_t Argb[GraphHeight * GraphWidth];

// What the window does with a frame before it hands it over: colour numbers
// through the palette into 32-bit ARGB pixels.
void ConvertToArgb() {
  const uint8_t* in = &Frame[0][0];
  for (int i = 0; i < GraphHeight * GraphWidth; ++i) Argb[i] = 0xFF000000u | PaletteRgb[in[i] & 15];
}

// A folder of its own under /tmp, whose short path fits the 79 characters
// of a map file name.
struct ScratchFolder {
  std::string Path;
  ScratchFolder() {
    char tmpl[] = "/tmp/vurn-bench-XXXXXX";
    Path = mkdtemp(tmpl);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

// ---- The level pack ----

// A folder of 200 levels, each with a start, an exit and a row of blocks.
struct PackFolder : ScratchFolder {
  PackFolder() {
    for (int n = 1; n <= 200; ++n) {
      for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) Map[y][x] = y == 1 && x < n % 60 ? '#' : ' ';
      Map[0][0] = 'S', Map[0][3] = 'X';
      MinScore = 0;
      char name[32];
      std::snprintf(name, sizeof name, "/level%02d.txt", n);
      MapFileName.Assign(Path + name);
      WriteMapFile(0);
    }
  }
};

// Reading and checking 200 levels as the view's first look does, then
// drawing its page; against one DrawScreen (bench/run-all).
void BM_PackRead200AndDraw(benchmark::State& state) {
  EnterGraphics();
  PackFolder pack;
  for (auto _ : state) {
    ResetPackView();
    LookAtPack(pack.Path);
    DrawPackView(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PackRead200AndDraw)->Unit(benchmark::kMillisecond);

// Each later look (a key in the view): the 200 files looked at, none read
// again, and the page drawn.
void BM_PackLook200AndDraw(benchmark::State& state) {
  EnterGraphics();
  PackFolder pack;
  LookAtPack(pack.Path);
  for (auto _ : state) {
    LookAtPack(pack.Path);
    DrawPackView(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PackLook200AndDraw);

// The page alone, once the files are read.
void BM_PackDraw(benchmark::State& state) {
  EnterGraphics();
  PackFolder pack;
  LookAtPack(pack.Path);
  for (auto _ : state) {
    DrawPackView(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PackDraw);

// ---- Drawing ----

void BM_ClearDevice(benchmark::State& state) {
  EnterGraphics();
  for (auto _ : state) {
    ClearDevice();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearDevice);

void BM_DrawScreenEveryKind(benchmark::State& state) {
  EnterGraphics();
  FillEveryKind();
  for (auto _ : state) {
    DrawScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreenEveryKind);

void BM_DrawScreenSampleMap(benchmark::State& state) {
  EnterGraphics();
  ScratchFolder dir;
  std::string name = dir.Path + "/map.txt";
  std::filesystem::copy_file(VURN_SOURCE_DIR "/examples/map.txt", name);
  MapFileName.Assign(name);
  LoadMap();
  for (auto _ : state) {
    DrawScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreenSampleMap);

// One cell at a time over the whole every-kind map, so that each kind of
// glyph is drawn as often as it stands in the map.
void BM_DrawCell(benchmark::State& state) {
  EnterGraphics();
  FillEveryKind();
  int i = 0;
  for (auto _ : state) {
    DrawCell(static_cast<int16_t>(i % MapWidth), static_cast<int16_t>(i / MapWidth));
    i = (i + 1) % (MapWidth * MapHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawCell);

// The cursor walks the map row by row, so each move redraws the cell it
// leaves and boxes the next one, as an arrow key does.
void BM_MoveCursor(benchmark::State& state) {
  EnterGraphics();
  FillEveryKind();
  CursorX = 0;
  CursorY = 0;
  Brush = 1;
  int i = 0;
  for (auto _ : state) {
    i = (i + 1) % (MapWidth * MapHeight);
    MoveCursor(static_cast<int16_t>(i % MapWidth), static_cast<int16_t>(i / MapWidth));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveCursor);

// Space on a cell, with the brush changing between paints, so that the
// painted cells take every kind in turn.
void BM_PaintCell(benchmark::State& state) {
  EnterGraphics();
  FillEveryKind();
  int i = 0;
  for (auto _ : state) {
    int16_t x = static_cast<int16_t>(i % MapWidth), y = static_cast<int16_t>(i / MapWidth);
    CursorX = x;
    CursorY = y;
    Brush = static_cast<int16_t>(i % BrushCount);
    PaintCell(x, y, Brush);
    i = (i + 1) % (MapWidth * MapHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintCell);

// ---- The drawing tools ----

// What a tool's stroke costs beyond the drawing of its cells, in DrawScreens:
// each pass times the stroke, then the drawing of the same cells one
// DrawCell at a time, then a DrawScreen, so that all three meet the same
// load; the counter is (stroke - cells) / DrawScreen over all passes.
template <typename Stroke>
void TimeAgainstDrawScreen(benchmark::State& state, Stroke stroke) {
  using Clock = std::chrono::steady_clock;
  Clock::duration tool{}, cells{}, screen{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    stroke();
    auto t1 = Clock::now();
    for (int16_t y = 0; y < MapHeight; ++y)
      for (int16_t x = 0; x < MapWidth; ++x) DrawCell(x, y);
    auto t2 = Clock::now();
    DrawScreen();
    auto t3 = Clock::now();
    tool += t1 - t0, cells += t2 - t1, screen += t3 - t2;
    benchmark::ClobberMemory();
  }
  state.counters["beyond_drawscreens"] =
      std::chrono::duration<double>(tool - cells) / std::chrono::duration<double>(screen);
}

// A fill of the whole map as one stroke, recorded for undo, as Ctrl+G does
// it: the empty map takes blocks, then the blocks take the clear brush, and
// so on, so that every fill changes every cell.
void BM_FillWholeEmptyMap(benchmark::State& state) {
  EnterGraphics();
  std::memset(Map, ' ', sizeof Map);
  ClearUndo();
  int16_t brush = BrushBlock;
  TimeAgainstDrawScreen(state, [&] {
    PlanShape(Shape::Fill, 0, 0, 0, 0, BrushCodes[brush]);
    ApplyPlan(0, 0);
    brush = brush == BrushBlock ? BrushClear : BrushBlock;
  });
}
BENCHMARK(BM_FillWholeEmptyMap);

// A copy of the whole every-kind map, half-turned before each placing, so
// that the map turns back and forth and its cells change.
void BM_StampWholeMap(benchmark::State& state) {
  EnterGraphics();
  FillEveryKind();
  ClearUndo();
  CopyToStamp(0, 0, MapWidth - 1, MapHeight - 1, false);
  TimeAgainstDrawScreen(state, [] {
    FlipStamp(true, true);
    PlanShape(Shape::Stamp, 0, 0, MapWidth / 2, MapHeight / 2, 0);
    ApplyPlan(0, 0);
  });
}
BENCHMARK(BM_StampWholeMap);

// ---- A frame on its way to the window ----

void BM_FrameCopy(benchmark::State& state) {
  std::memset(Frame, 3, sizeof Frame);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&Frame[0][0]);
    std::memcpy(FrameCopy, Frame, sizeof Frame);
    benchmark::DoNotOptimize(&FrameCopy[0][0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy);

void BM_ComposeAndConvertGraphics(benchmark::State& state) {
  EnterGraphics();
  FillEveryKind();
  DrawScreen();
  for (auto _ : state) {
    ComposeFrame(Frame);
    ConvertToArgb();
    benchmark::DoNotOptimize(&Argb[0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeAndConvertGraphics);

void BM_ComposeAndConvertText(benchmark::State& state) {
  ResetProgram();
  for (int r = 1; r <= TextRows - 1; ++r) {
    CursorToColumn(1, r);
    WriteText("The quick brown fox jumps over the lazy dog, 0123456789 times over.");
  }
  for (auto _ : state) {
    ComposeFrame(Frame);
    ConvertToArgb();
    benchmark::DoNotOptimize(&Argb[0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeAndConvertText);

// ---- The map file ----

void BM_LoadMap(benchmark::State& state) {
  ScratchFolder dir;
  FillEveryKind();
  MinScore = 120;
  std::string name = dir.Path + "/map.txt";
  MapFileName.Assign(name);
  WriteMapFile(5);
  long reads = FileState.ReadCalls;
  for (auto _ : state) {
    LoadMap();
    benchmark::ClobberMemory();
  }
  state.counters["reads_per_call"] = benchmark::Counter(
      static_cast<double>(FileState.ReadCalls - reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadMap);

void BM_WriteMapFile(benchmark::State& state) {
  ScratchFolder dir;
  FillEveryKind();
  MinScore = 120;
  std::string name = dir.Path + "/map.txt";
  MapFileName.Assign(name);
  long writes = FileState.WriteCalls;
  for (auto _ : state) {
    WriteMapFile(5);
    benchmark::ClobberMemory();
  }
  state.counters["writes_per_call"] = benchmark::Counter(
      static_cast<double>(FileState.WriteCalls - writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteMapFile);
}  // namespace

int main(int argc, char** argv) {
  OpenPlatform();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const HeadlessExit& e) {
    std::fprintf(stderr, "the program stopped with exit code %d\n", e.Code);
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
