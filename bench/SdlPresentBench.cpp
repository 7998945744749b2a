// The last step of showing a frame in a real window: a 640 x 480 ARGB
// texture updated, copied to the renderer and presented, against a plain
// copy of the frame's pixels, both timed in this one run. Needs a display
// (Xvfb will do); without one it says so and measures nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
constexpr int Width = 640;
constexpr int Height = 480;

uint8_t Frame[Height][Width];
uint8_t FrameCopy[Height][Width];
uint32_t Argb[Width * Height];

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;

void BM_SdlFrameCopy(benchmark::State& state) {
  std::memset(Frame, 3, sizeof Frame);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&Frame[0][0]);
    std::memcpy(FrameCopy, Frame, sizeof Frame);
    benchmark::DoNotOptimize(&FrameCopy[0][0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SdlFrameCopy);

void BM_SdlPresent(benchmark::State& state) {
  for (int i = 0; i < Width * Height; ++i)
    Argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
  for (auto _ : state) {
    SDL_UpdateTexture(Texture, nullptr, Argb, Width * 4);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(Renderer, &info) == 0) state.SetLabel(info.name);
}
BENCHMARK(BM_SdlPresent);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 2;
  }
  Window = SDL_CreateWindow("present bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                            Width, Height, 0);
  // The renderer the editor takes: an accelerated one, else software.
  Renderer = Window ? SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (Window && !Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  Texture = Renderer ? SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, Width, Height)
                     : nullptr;
  if (!Texture) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_DestroyTexture(Texture);
  SDL_DestroyRenderer(Renderer);
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return 0;
}
