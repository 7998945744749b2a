// The editor's own way of showing a frame in a real window (under Xvfb):
// the frame after one arrow key, of which two cells changed, against a
// whole frame, on the way the program chose (VURN_PRESENT forces one).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "backends/sdl/SdlPresent.h"
#include "editor/MapView.h"
#include "map/MapModel.h"
#include "pc/Backend.h"
#include "pc/Surface.h"
#include "pc/System.h"

namespace {
uint8_t Before[480][640];  // the map with the cursor box at (31, 20)
uint8_t After[480][640];   // the same after Right: the box at (32, 20)

void TakeEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
}

// Each present shows the other of the two frames.
void BM_PresentOneArrowKey(benchmark::State& state) {
  PresentFrame(Before, true);
  bool after = false;
  for (auto _ : state) {
    after = !after;
    PresentFrame(after ? After : Before, false);
    TakeEvents();
  }
  state.SetLabel(PresentWay());
}
BENCHMARK(BM_PresentOneArrowKey);

void BM_PresentWholeFrame(benchmark::State& state) {
  for (auto _ : state) {
    PresentFrame(Before, true);
    TakeEvents();
  }
  state.SetLabel(PresentWay());
}
BENCHMARK(BM_PresentWholeFrame);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  OpenPlatform();  // without a display it says so and ends with 1
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
  constexpr char EveryKind[] = " #XS.*123$%~";
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      Map[y][x] = static_cast<CellCode>(EveryKind[(y * 7 + x) % 12]);
  DrawScreen();
  CursorX = 30;
  CursorY = 20;
  MoveCursor(31, 20);
  ComposeFrame(Before);
  MoveCursor(32, 20);
  ComposeFrame(After);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EndProgram(0);
}
