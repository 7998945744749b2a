// The window's picture: the frame scaled by a whole number and centred on
// black. On X11 it is converted into the window surface by this code (SDL's
// framebuffer there is a shared-memory image, with no GL loaded), and only
// the rectangles that changed are sent; elsewhere an SDL renderer shows it.
#include "backends/sdl/SdlPresent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backends/sdl/SdlPlace.h"
#include "backends/sdl/SdlX11.h"
#include "pc/Backend.h"

namespace {
constexpr int MostRects = 16;     // more changed rectangles than this: one whole update
constexpr int RowGapToMerge = 8;  // changed rows this close share one rectangle

enum class Way { None, Surface, Renderer };
Way Chosen = Way::None;
SDL_Window* Window = nullptr;

bool Wanted(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

// ---- The size the window really has ----

// SDL takes a fullscreen request as done at once; with no window manager
// to carry it out the window keeps its size, while SDL's surface, renderer
// and window size take the desktop's. What shows is the window's own size,
// read from the system after every change (0: none known, SDL's holds).
int RealW = 0, RealH = 0;

void ReadRealSize() {
  if (!RealWindowSize(Window, RealW, RealH)) RealW = RealH = 0;
}

// Of an output that SDL thinks is w x h, the part that shows.
void Showing(int& w, int& h) {
  if (RealW > 0 && RealW < w) w = RealW;
  if (RealH > 0 && RealH < h) h = RealH;
}

// ---- The window surface ----

uint8_t Shown[GraphHeight][GraphWidth];   // the frame the surface holds now
uint32_t Pixel[16];                       // the palette in the surface's format
uint64_t PixelPair[256];                  // two neighbouring pixels at scale 1
SDL_Surface* Painted = nullptr;           // the surface painted last, and its size
int PaintedW = 0, PaintedH = 0;           // the part of it that shows
int SurfaceW = 0, SurfaceH = 0;           // all of it
int Scale = 1, OffsetX = 0, OffsetY = 0;  // where the frame lies in the surface

void TakeGeometry(SDL_Surface* s) {
  int w = s->w, h = s->h;
  Showing(w, h);
  PicturePlace place = PlacePicture(w, h);
  Scale = place.Scale;
  OffsetX = place.Left;
  OffsetY = place.Top;
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = PaletteRgb[i];
    Pixel[i] = SDL_MapRGB(s->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
  for (int i = 0; i < 256; ++i) {
    uint64_t pair = uint64_t{Pixel[i >> 4]} << 32 | Pixel[i & 15];
    // Two pixels in memory order: the left one at the lower address.
    if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN) pair = pair >> 32 | pair << 32;
    PixelPair[i] = pair;
  }
  Painted = s;
  PaintedW = w;
  PaintedH = h;
  SurfaceW = s->w;
  SurfaceH = s->h;
}

// The part of the window that frame rectangle [x0, x1) x [y0, y1) covers,
// clipped to the surface; empty (w or h <= 0) when it lies outside.
SDL_Rect Covered(int x0, int y0, int x1, int y1) {
  int dx0 = std::max(0, OffsetX + x0 * Scale), dx1 = std::min(PaintedW, OffsetX + x1 * Scale);
  int dy0 = std::max(0, OffsetY + y0 * Scale), dy1 = std::min(PaintedH, OffsetY + y1 * Scale);
  return SDL_Rect{dx0, dy0, dx1 - dx0, dy1 - dy0};
}

// One window row of frame row `src` over window columns [c0, c1): each
// frame pixel a run of Scale pixels.
void ScaleRow(const uint8_t* src, uint32_t* out, int c0, int c1) {
  if (Scale == 1) {
    int x = c0 - OffsetX, end = c1 - OffsetX;
    if ((x & 1) && x < end) *out++ = Pixel[src[x++] & 15];
    for (; x + 2 <= end; x += 2, out += 2) {
      uint64_t pair = PixelPair[(src[x] & 15) << 4 | (src[x + 1] & 15)];
      std::memcpy(out, &pair, 8);
    }
    if (x < end) *out = Pixel[src[x] & 15];
    return;
  }
  int fx = (c0 - OffsetX) / Scale, k = (c0 - OffsetX) % Scale;
  for (int c = c0; c < c1; ++fx, k = 0) {
    uint32_t colour = Pixel[src[fx] & 15];
    int n = std::min(Scale - k, c1 - c);
    std::fill_n(out, n, colour);
    out += n;
    c += n;
  }
}

// Converts frame rectangle [x0, x1) x [y0, y1) of Shown into the surface.
// A frame row is scaled once; its other window rows are copies.
void DrawShown(SDL_Surface* s, int x0, int y0, int x1, int y1) {
  SDL_Rect r = Covered(x0, y0, x1, y1);
  if (r.w <= 0 || r.h <= 0) return;
  auto* base = static_cast<uint8_t*>(s->pixels);
  for (int y = y0; y < y1; ++y) {
    int top = std::max(r.y, OffsetY + y * Scale);
    int bottom = std::min(r.y + r.h, OffsetY + (y + 1) * Scale);
    if (top >= bottom) continue;
    auto* first = reinterpret_cast<uint32_t*>(base + top * s->pitch) + r.x;
    ScaleRow(Shown[y], first, r.x, r.x + r.w);
    for (int row = top + 1; row < bottom; ++row)
      std::memcpy(reinterpret_cast<uint32_t*>(base + row * s->pitch) + r.x, first, r.w * 4u);
  }
}

// The whole window: black around the frame, the frame, one update.
void PaintAll(SDL_Surface* s) {
  TakeGeometry(s);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  SDL_Rect frame = Covered(0, 0, GraphWidth, GraphHeight);
  if (frame.w <= 0 || frame.h <= 0) {
    SDL_FillRect(s, nullptr, Pixel[0]);
  } else {
    SDL_Rect bands[4] = {{0, 0, s->w, frame.y},
                         {0, frame.y + frame.h, s->w, s->h - frame.y - frame.h},
                         {0, frame.y, frame.x, frame.h},
                         {frame.x + frame.w, frame.y, s->w - frame.x - frame.w, frame.h}};
    for (const SDL_Rect& band : bands)
      if (band.w > 0 && band.h > 0) SDL_FillRect(s, &band, Pixel[0]);
    DrawShown(s, 0, 0, GraphWidth, GraphHeight);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(Window);
}

// The first and last column where two rows differ, eight bytes at a time;
// false when they are equal.
bool RowChange(const uint8_t* a, const uint8_t* b, int& first, int& last) {
  int lo = 0;
  while (lo < GraphWidth && std::memcmp(a + lo, b + lo, 8) == 0) lo += 8;
  if (lo == GraphWidth) return false;
  while (a[lo] == b[lo]) ++lo;
  int hi = GraphWidth - 8;
  while (std::memcmp(a + hi, b + hi, 8) == 0) hi -= 8;
  hi += 7;
  while (a[hi] == b[hi]) --hi;
  first = lo;
  last = hi;
  return true;
}

struct FrameRect {
  int X0, Y0, X1, Y1;  // half-open
};

// The rectangles in which `frame` differs from Shown: bands of changed rows
// (near ones merged), each as wide as its changes. False when there are too
// many for separate updates to pay.
bool ChangedRects(const uint8_t frame[GraphHeight][GraphWidth], FrameRect* rects, int& count) {
  count = 0;
  int lastChanged = -RowGapToMerge - 1;
  for (int y = 0; y < GraphHeight; ++y) {
    int first, last;
    if (!RowChange(Shown[y], frame[y], first, last)) continue;
    if (count > 0 && y - lastChanged <= RowGapToMerge) {
      FrameRect& r = rects[count - 1];
      r.X0 = std::min(r.X0, first);
      r.X1 = std::max(r.X1, last + 1);
      r.Y1 = y + 1;
    } else {
      if (count == MostRects) return false;
      rects[count++] = FrameRect{first, y, last + 1, y + 1};
    }
    lastChanged = y;
  }
  return true;
}

void PresentToSurface(const uint8_t frame[GraphHeight][GraphWidth], bool whole) {
  SDL_Surface* s = SDL_GetWindowSurface(Window);
  if (!s) return;
  FrameRect rects[MostRects];
  int count = 0;
  bool fresh = whole || s != Painted || s->w != SurfaceW || s->h != SurfaceH;
  long area = 0;
  if (!fresh && ChangedRects(frame, rects, count)) {
    for (int i = 0; i < count; ++i)
      area += long{rects[i].X1 - rects[i].X0} * (rects[i].Y1 - rects[i].Y0);
  } else {
    fresh = true;
  }
  if (!fresh && count == 0) return;
  std::memcpy(Shown, frame, sizeof Shown);
  // Past half the frame, one update of everything costs less than the parts.
  if (fresh || area * 2 > long{GraphWidth} * GraphHeight) return PaintAll(s);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  SDL_Rect sent[MostRects];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const FrameRect& r = rects[i];
    DrawShown(s, r.X0, r.Y0, r.X1, r.Y1);
    SDL_Rect covered = Covered(r.X0, r.Y0, r.X1, r.Y1);
    if (covered.w > 0 && covered.h > 0) sent[n++] = covered;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (n > 0) SDL_UpdateWindowSurfaceRects(Window, sent, n);
}

// A 32-bit window surface without GL, or nothing.
bool OpenSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(Window);
  if (!s || s->format->BytesPerPixel != 4) return false;
  std::memset(Shown, 0, sizeof Shown);
  PaintAll(s);
  return true;
}

// ---- The renderer ----

SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
// GL counts the output's rows from its bottom: every renderer but the
// software one, which draws into the window's framebuffer, and even that
// one when SDL shows the framebuffer through GL (unless told not to).
bool RendererFromBelow = false;

SDL_Texture* MakeTexture() {
  SDL_Texture* t = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, GraphWidth, GraphHeight);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

bool OpenRenderer() {
  Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (!Renderer) return false;
  Texture = MakeTexture();
  SDL_RendererInfo info{};
  bool software =
      SDL_GetRendererInfo(Renderer, &info) != 0 || std::strcmp(info.name, "software") == 0;
  const char* accelerated = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  RendererFromBelow = !software || !accelerated || std::strcmp(accelerated, "0") != 0;
  return Texture != nullptr;
}

void UploadFrame(const uint8_t frame[GraphHeight][GraphWidth]) {
  void* pixels;
  int pitch;
  if (!Texture || SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < GraphHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < GraphWidth; ++x) row[x] = 0xFF000000u | PaletteRgb[frame[y][x] & 15];
  }
  SDL_UnlockTexture(Texture);
}

void ShowTexture() {
  int w = GraphWidth, h = GraphHeight;
  SDL_GetRendererOutputSize(Renderer, &w, &h);
  int shownW = w, shownH = h;
  Showing(shownW, shownH);
  // The part that shows is the output's top left, or with GL its bottom left.
  int top = RendererFromBelow ? h - shownH : 0;
  PicturePlace at = PlacePicture(shownW, shownH);
  SDL_Rect place{at.Left, top + at.Top, GraphWidth * at.Scale, GraphHeight * at.Scale};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, &place);
  SDL_RenderPresent(Renderer);
}
}  // namespace

bool OpenPresent(SDL_Window* window) {
  Window = window;
  ReadRealSize();
  const char* asked = std::getenv("VURN_PRESENT");
  const char* driver = SDL_GetCurrentVideoDriver();
  bool surfaceFirst = asked && std::strcmp(asked, "surface") == 0;
  if (!asked || (std::strcmp(asked, "surface") != 0 && std::strcmp(asked, "renderer") != 0))
    surfaceFirst = driver && std::strcmp(driver, "x11") == 0;
  if (surfaceFirst && OpenSurface())
    Chosen = Way::Surface;
  else if (OpenRenderer())
    Chosen = Way::Renderer;
  if (Wanted("VURN_DEBUG")) {
    SDL_RendererInfo info{};
    const char* way = Chosen == Way::Surface ? "the window surface" : "nothing";
    if (Chosen == Way::Renderer)
      way = SDL_GetRendererInfo(Renderer, &info) == 0 ? info.name : "a renderer";
    std::fprintf(stderr, "vurnmap: video driver %s, frames shown through %s%s%s%s\n",
                 driver ? driver : "none", Chosen == Way::Renderer ? "the renderer " : "", way,
                 asked ? ", VURN_PRESENT=" : "", asked ? asked : "");
  }
  return Chosen != Way::None;
}

void PresentFrame(const uint8_t frame[GraphHeight][GraphWidth], bool whole) {
  if (Chosen == Way::Surface) return PresentToSurface(frame, whole);
  if (Chosen != Way::Renderer) return;
  UploadFrame(frame);
  ShowTexture();
}

void RedrawFrame() {
  if (Chosen == Way::Surface) {
    if (SDL_Surface* s = SDL_GetWindowSurface(Window)) PaintAll(s);
  } else if (Chosen == Way::Renderer) {
    ShowTexture();
  }
}

void PresentDeviceLost() {
  if (Chosen != Way::Renderer) return;
  if (Texture) SDL_DestroyTexture(Texture);
  Texture = MakeTexture();
}

const char* PresentWay() {
  return Chosen == Way::Surface ? "surface" : Chosen == Way::Renderer ? "renderer" : "none";
}

void PresentSizeChanged() {
  ReadRealSize();
}

void PresentedArea(int& windowW, int& windowH, int& width, int& height) {
  SDL_GetWindowSize(Window, &windowW, &windowH);
  Showing(windowW, windowH);
  width = GraphWidth;
  height = GraphHeight;
  if (Chosen == Way::Renderer && Renderer) {
    SDL_GetRendererOutputSize(Renderer, &width, &height);
  } else if (Chosen == Way::Surface) {
    if (SDL_Surface* s = SDL_GetWindowSurface(Window)) {
      width = s->w;
      height = s->h;
    }
  }
  Showing(width, height);
}
