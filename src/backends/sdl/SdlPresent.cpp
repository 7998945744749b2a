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

// How the window shows its frame, chosen once as it opens.
struct PictureState {
  Way Chosen = Way::None;
  SDL_Window* Window = nullptr;
  // SDL takes a fullscreen request as done at once; with no window manager
  // to carry it out the window keeps its size, while SDL's surface, renderer
  // and window size take the desktop's. What shows is the window's own size,
  // read from the system after every change (0: none known, SDL's holds).
  int RealW = 0, RealH = 0;

  // The window surface.
  uint32_t Pixel[16] = {};                  // the palette in the surface's format
  uint64_t PixelPair[256] = {};             // two neighbouring pixels at scale 1
  SDL_Surface* Painted = nullptr;           // the surface painted last, and its size
  int PaintedW = 0, PaintedH = 0;           // the part of it that shows
  int SurfaceW = 0, SurfaceH = 0;           // all of it
  int Scale = 1, OffsetX = 0, OffsetY = 0;  // where the frame lies in the surface

  // The renderer.
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  // GL counts the output's rows from its bottom: every renderer but the
  // software one, which draws into the window's framebuffer, and even that
  // one when SDL shows the framebuffer through GL (unless told not to).
  bool RendererFromBelow = false;
};
PictureState Picture;

bool Wanted(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

// ---- The size the window really has ----

void ReadRealSize() {
  if (!RealWindowSize(Picture.Window, Picture.RealW, Picture.RealH))
    Picture.RealW = Picture.RealH = 0;
}

// Of an output that SDL thinks is w x h, the part that shows.
void Showing(int& w, int& h) {
  if (Picture.RealW > 0 && Picture.RealW < w) w = Picture.RealW;
  if (Picture.RealH > 0 && Picture.RealH < h) h = Picture.RealH;
}

// ---- The window surface ----

// The frame the surface holds now (300 KB, beside the state).
uint8_t Shown[GraphHeight][GraphWidth];

void TakeGeometry(SDL_Surface* s) {
  int w = s->w, h = s->h;
  Showing(w, h);
  PicturePlace place = PlacePicture(w, h);
  Picture.Scale = place.Scale;
  Picture.OffsetX = place.Left;
  Picture.OffsetY = place.Top;
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = PaletteRgb[i];
    Picture.Pixel[i] = SDL_MapRGB(s->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
  for (int i = 0; i < 256; ++i) {
    uint64_t pair = uint64_t{Picture.Pixel[i >> 4]} << 32 | Picture.Pixel[i & 15];
    // Two pixels in memory order: the left one at the lower address.
    if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN) pair = pair >> 32 | pair << 32;
    Picture.PixelPair[i] = pair;
  }
  Picture.Painted = s;
  Picture.PaintedW = w;
  Picture.PaintedH = h;
  Picture.SurfaceW = s->w;
  Picture.SurfaceH = s->h;
}

// The part of the window that frame rectangle [x0, x1) x [y0, y1) covers,
// clipped to the surface; empty (w or h <= 0) when it lies outside.
SDL_Rect Covered(int x0, int y0, int x1, int y1) {
  int dx0 = std::max(0, Picture.OffsetX + x0 * Picture.Scale),
      dx1 = std::min(Picture.PaintedW, Picture.OffsetX + x1 * Picture.Scale);
  int dy0 = std::max(0, Picture.OffsetY + y0 * Picture.Scale),
      dy1 = std::min(Picture.PaintedH, Picture.OffsetY + y1 * Picture.Scale);
  return SDL_Rect{dx0, dy0, dx1 - dx0, dy1 - dy0};
}

// One window row of frame row `src` over window columns [c0, c1): each
// frame pixel a run of Scale pixels.
void ScaleRow(const uint8_t* src, uint32_t* out, int c0, int c1) {
  if (Picture.Scale == 1) {
    int x = c0 - Picture.OffsetX, end = c1 - Picture.OffsetX;
    if ((x & 1) && x < end) *out++ = Picture.Pixel[src[x++] & 15];
    for (; x + 2 <= end; x += 2, out += 2) {
      uint64_t pair = Picture.PixelPair[(src[x] & 15) << 4 | (src[x + 1] & 15)];
      std::memcpy(out, &pair, 8);
    }
    if (x < end) *out = Picture.Pixel[src[x] & 15];
    return;
  }
  int fx = (c0 - Picture.OffsetX) / Picture.Scale, k = (c0 - Picture.OffsetX) % Picture.Scale;
  for (int c = c0; c < c1; ++fx, k = 0) {
    uint32_t colour = Picture.Pixel[src[fx] & 15];
    int n = std::min(Picture.Scale - k, c1 - c);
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
    int top = std::max(r.y, Picture.OffsetY + y * Picture.Scale);
    int bottom = std::min(r.y + r.h, Picture.OffsetY + (y + 1) * Picture.Scale);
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
    SDL_FillRect(s, nullptr, Picture.Pixel[0]);
  } else {
    SDL_Rect bands[4] = {{0, 0, s->w, frame.y},
                         {0, frame.y + frame.h, s->w, s->h - frame.y - frame.h},
                         {0, frame.y, frame.x, frame.h},
                         {frame.x + frame.w, frame.y, s->w - frame.x - frame.w, frame.h}};
    for (const SDL_Rect& band : bands)
      if (band.w > 0 && band.h > 0) SDL_FillRect(s, &band, Picture.Pixel[0]);
    DrawShown(s, 0, 0, GraphWidth, GraphHeight);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(Picture.Window);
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
  SDL_Surface* s = SDL_GetWindowSurface(Picture.Window);
  if (!s) return;
  FrameRect rects[MostRects];
  int count = 0;
  bool fresh =
      whole || s != Picture.Painted || s->w != Picture.SurfaceW || s->h != Picture.SurfaceH;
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
  if (n > 0) SDL_UpdateWindowSurfaceRects(Picture.Window, sent, n);
}

// A 32-bit window surface without GL, or nothing.
bool OpenSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(Picture.Window);
  if (!s || s->format->BytesPerPixel != 4) return false;
  std::memset(Shown, 0, sizeof Shown);
  PaintAll(s);
  return true;
}

// ---- The renderer ----

SDL_Texture* MakeTexture() {
  SDL_Texture* t = SDL_CreateTexture(Picture.Renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, GraphWidth, GraphHeight);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

bool OpenRenderer() {
  Picture.Renderer = SDL_CreateRenderer(Picture.Window, -1, SDL_RENDERER_ACCELERATED);
  if (!Picture.Renderer)
    Picture.Renderer = SDL_CreateRenderer(Picture.Window, -1, SDL_RENDERER_SOFTWARE);
  if (!Picture.Renderer) return false;
  Picture.Texture = MakeTexture();
  SDL_RendererInfo info{};
  bool software =
      SDL_GetRendererInfo(Picture.Renderer, &info) != 0 || std::strcmp(info.name, "software") == 0;
  const char* accelerated = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  Picture.RendererFromBelow = !software || !accelerated || std::strcmp(accelerated, "0") != 0;
  return Picture.Texture != nullptr;
}

void UploadFrame(const uint8_t frame[GraphHeight][GraphWidth]) {
  void* pixels;
  int pitch;
  if (!Picture.Texture || SDL_LockTexture(Picture.Texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < GraphHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < GraphWidth; ++x) row[x] = 0xFF000000u | PaletteRgb[frame[y][x] & 15];
  }
  SDL_UnlockTexture(Picture.Texture);
}

void ShowTexture() {
  int w = GraphWidth, h = GraphHeight;
  SDL_GetRendererOutputSize(Picture.Renderer, &w, &h);
  int shownW = w, shownH = h;
  Showing(shownW, shownH);
  // The part that shows is the output's top left, or with GL its bottom left.
  int top = Picture.RendererFromBelow ? h - shownH : 0;
  PicturePlace at = PlacePicture(shownW, shownH);
  SDL_Rect place{at.Left, top + at.Top, GraphWidth * at.Scale, GraphHeight * at.Scale};
  SDL_SetRenderDrawColor(Picture.Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Picture.Renderer);
  SDL_RenderCopy(Picture.Renderer, Picture.Texture, nullptr, &place);
  SDL_RenderPresent(Picture.Renderer);
}
}  // namespace

bool OpenPresent(SDL_Window* window) {
  Picture.Window = window;
  ReadRealSize();
  const char* asked = std::getenv("VURN_PRESENT");
  const char* driver = SDL_GetCurrentVideoDriver();
  bool surfaceFirst = asked && std::strcmp(asked, "surface") == 0;
  if (!asked || (std::strcmp(asked, "surface") != 0 && std::strcmp(asked, "renderer") != 0))
    surfaceFirst = driver && std::strcmp(driver, "x11") == 0;
  if (surfaceFirst && OpenSurface())
    Picture.Chosen = Way::Surface;
  else if (OpenRenderer())
    Picture.Chosen = Way::Renderer;
  if (Wanted("VURN_DEBUG")) {
    SDL_RendererInfo info{};
    const char* way = Picture.Chosen == Way::Surface ? "the window surface" : "nothing";
    if (Picture.Chosen == Way::Renderer)
      way = SDL_GetRendererInfo(Picture.Renderer, &info) == 0 ? info.name : "a renderer";
    std::fprintf(stderr, "vurnmap: video driver %s, frames shown through %s%s%s%s\n",
                 driver ? driver : "none", Picture.Chosen == Way::Renderer ? "the renderer " : "",
                 way, asked ? ", VURN_PRESENT=" : "", asked ? asked : "");
  }
  return Picture.Chosen != Way::None;
}

void PresentFrame(const uint8_t frame[GraphHeight][GraphWidth], bool whole) {
  if (Picture.Chosen == Way::Surface) return PresentToSurface(frame, whole);
  if (Picture.Chosen != Way::Renderer) return;
  UploadFrame(frame);
  ShowTexture();
}

void RedrawFrame() {
  if (Picture.Chosen == Way::Surface) {
    if (SDL_Surface* s = SDL_GetWindowSurface(Picture.Window)) PaintAll(s);
  } else if (Picture.Chosen == Way::Renderer) {
    ShowTexture();
  }
}

void PresentDeviceLost() {
  if (Picture.Chosen != Way::Renderer) return;
  if (Picture.Texture) SDL_DestroyTexture(Picture.Texture);
  Picture.Texture = MakeTexture();
}

const char* PresentWay() {
  return Picture.Chosen == Way::Surface    ? "surface"
         : Picture.Chosen == Way::Renderer ? "renderer"
                                           : "none";
}

void PresentSizeChanged() {
  ReadRealSize();
}

void PresentedArea(int& windowW, int& windowH, int& width, int& height) {
  SDL_GetWindowSize(Picture.Window, &windowW, &windowH);
  Showing(windowW, windowH);
  width = GraphWidth;
  height = GraphHeight;
  if (Picture.Chosen == Way::Renderer && Picture.Renderer) {
    SDL_GetRendererOutputSize(Picture.Renderer, &width, &height);
  } else if (Picture.Chosen == Way::Surface) {
    if (SDL_Surface* s = SDL_GetWindowSurface(Picture.Window)) {
      width = s->w;
      height = s->h;
    }
  }
  Showing(width, height);
}
