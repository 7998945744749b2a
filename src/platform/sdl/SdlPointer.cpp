// The window's pointer: positions mapped onto the frame as the presenter
// places it, and the mouse events that the key loop takes.
#include "platform/sdl/SdlPointer.h"

#include <algorithm>

#include "platform/Backend.h"
#include "platform/sdl/SdlPlace.h"
#include "platform/sdl/SdlPresent.h"

namespace {

// Division rounding down, for b > 0. Plain division rounds toward zero, so -1 / 2 would give 0 and
// a point just left of the picture would count as column 0; here it gives -((1 + 1) / 2) = -1.
long FloorDiv(long a, long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Clamps before narrowing: a bare cast would wrap 40000 round to -25536, on the opposite side of
// the picture.
int16_t ToInt16(long v) {
  return static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
}

bool LeftHeld = false;

// SDL's event filter: runs as each event is queued, and drops it on 0.
int PassEvent(void*, SDL_Event* e) {
  return e->type != SDL_MOUSEMOTION || (e->motion.state & SDL_BUTTON_LMASK) || LeftHeld;
}
}  // namespace

FramePoint WindowToFrame(int x, int y, int winW, int winH, int drawW, int drawH) {
  // Window coordinates to drawable pixels (they differ on high-density screens).
  long px = winW > 0 ? FloorDiv(static_cast<long>(x) * drawW, winW) : x;
  long py = winH > 0 ? FloorDiv(static_cast<long>(y) * drawH, winH) : y;
  PicturePlace place = PlacePicture(drawW, drawH);
  // A 1300 x 980 drawable gives scale 2 and Left 10, so px 9 maps to -1, px 10 to 0 and px 1289 to
  // 639.
  return {ToInt16(FloorDiv(px - place.Left, place.Scale)),
          ToInt16(FloorDiv(py - place.Top, place.Scale))};
}

bool PointerInputOf(const SDL_Event& e, bool& leftHeld, InputKind& kind) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        leftHeld = true;
        kind = InputKind::LeftPress;
        return true;
      }
      if (e.button.button == SDL_BUTTON_RIGHT) {
        kind = InputKind::RightPress;
        return true;
      }
      return false;
    case SDL_MOUSEBUTTONUP:
      // A release counts only after a press taken here, so the two stay paired.
      if (e.button.button != SDL_BUTTON_LEFT || !leftHeld) return false;
      leftHeld = false;
      kind = InputKind::LeftRelease;
      return true;
    case SDL_MOUSEMOTION:
      if (!leftHeld) return false;
      if (!(e.motion.state & SDL_BUTTON_LMASK)) {  // the release went elsewhere
        leftHeld = false;
        kind = InputKind::LeftRelease;
        return true;
      }
      kind = InputKind::LeftMove;
      return true;
    default:
      return false;
  }
}

void StartPointer() {
  SDL_SetEventFilter(PassEvent, nullptr);
}

bool TakePointerEvent(const SDL_Event& e) {
  InputKind kind;
  if (!PointerInputOf(e, LeftHeld, kind)) return false;
  int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
  int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
  int winW = 0, winH = 0, drawW = PictureWidth, drawH = PictureHeight;
  PresentedArea(winW, winH, drawW, drawH);
  FramePoint p = WindowToFrame(x, y, winW, winH, drawW, drawH);
  PushPointerEvent(kind, p.X, p.Y);
  return true;
}
