// The window's pointer: positions mapped onto the frame as the presenter
// places it, and the mouse events that the key loop takes.
#include "backends/sdl/SdlPointer.h"

#include <algorithm>
#include <cstdlib>

#include "backends/sdl/SdlPlace.h"
#include "backends/sdl/SdlPresent.h"
#include "pc/Backend.h"

namespace {

// Rounds down for b > 0, where plain division rounds toward zero and would fold the pixels just
// left of the picture onto column 0: -1 over 2 gives -((1 + 1) / 2) = -1, not 0.
long FloorDiv(long a, long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Saturates, so a position far off the picture stays on its own side instead of wrapping to the
// other.
int16_t ToInt16(long v) {
  return static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
}

// The buttons held as the key loop last took a mouse event, and the
// modifiers of the last key event.
struct PointerState {
  bool LeftHeld = false;
  bool MiddleHeld = false;
  uint16_t KeyMod = 0;
};
PointerState Pointer;

// SDL's event filter: runs as each event is queued, and drops it on 0.
int PassEvent(void*, SDL_Event* e) {
  // The motion's own button state lets a drag through before the key loop has taken its press. The
  // held flags let through a motion with the buttons up, which PointerInputOf needs to end a drag
  // whose release never came.
  return e->type != SDL_MOUSEMOTION || (e->motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK)) ||
         Pointer.LeftHeld || Pointer.MiddleHeld;
}
}  // namespace

FramePoint WindowToFrame(int x, int y, int winW, int winH, int drawW, int drawH) {
  // Window coordinates to drawable pixels (they differ on high-density screens).
  long px = winW > 0 ? FloorDiv(static_cast<long>(x) * drawW, winW) : x;
  // With a window size of 0 the coordinate counts as a drawable pixel already, which also avoids
  // dividing by zero.
  long py = winH > 0 ? FloorDiv(static_cast<long>(y) * drawH, winH) : y;
  // Window 800 x 600 on a drawable of 1600 x 1200: scale 2, Left 160, Top 120, so (100, 100)
  // becomes pixel (200, 200) and then frame pixel (20, 40).
  PicturePlace place = PlacePicture(drawW, drawH);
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
      // A release counts only after a press taken here, so one that arrives after a motion has
      // ended the drag gives no second LeftRelease.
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

bool MiddleInputOf(const SDL_Event& e, bool& middleHeld, InputKind& kind) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_MIDDLE) return false;
      middleHeld = true;
      kind = InputKind::MiddlePress;
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_MIDDLE || !middleHeld) return false;
      middleHeld = false;
      kind = InputKind::MiddleRelease;
      return true;
    case SDL_MOUSEMOTION:
      if (!middleHeld) return false;
      if (!(e.motion.state & SDL_BUTTON_MMASK)) {  // the release went elsewhere
        middleHeld = false;
        kind = InputKind::MiddleRelease;
        return true;
      }
      kind = InputKind::MiddleMove;
      return true;
    default:
      return false;
  }
}

// The left button is asked first, and an event it takes never reaches middleHeld. A motion showing
// both buttons up thus gives LeftRelease alone; the next motion gives MiddleRelease.
bool PointerInputOf(const SDL_Event& e, bool& leftHeld, bool& middleHeld, InputKind& kind) {
  return PointerInputOf(e, leftHeld, kind) || MiddleInputOf(e, middleHeld, kind);
}

uint8_t PointerModsOf(uint16_t keyMod, int clicks) {
  uint8_t mods = 0;
  if (keyMod & KMOD_SHIFT) mods |= PointerShift;
  if (keyMod & KMOD_CTRL) mods |= PointerCtrl;
  if (keyMod & KMOD_ALT) mods |= PointerAlt;
  if (clicks >= 2) mods |= PointerDouble;
  return mods;
}

void NoteKeyModifiers(uint16_t keyMod) {
  Pointer.KeyMod = keyMod;
}

void StartPointer() {
  SDL_SetEventFilter(PassEvent, nullptr);
}

bool TakePointerEvent(const SDL_Event& e) {
  if (e.type == SDL_MOUSEWHEEL) {
    // SDL reports a flipped wheel with its sign reversed; negating restores it.
    int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
    if (steps == 0) return false;  // a sideways turn
    int x = 0, y = 0, winW = 0, winH = 0, drawW = GraphWidth, drawH = GraphHeight;
    SDL_GetMouseState(&x, &y);
    PresentedArea(winW, winH, drawW, drawH);
    FramePoint p = WindowToFrame(x, y, winW, winH, drawW, drawH);
    InputKind kind = steps > 0 ? InputKind::WheelUp : InputKind::WheelDown;
    // One input per step, at most 16 for an event: y = -3 pushes three WheelDown.
    for (int i = 0; i < std::min(std::abs(steps), 16); ++i)
      PushPointerEvent(kind, p.X, p.Y, PointerModsOf(Pointer.KeyMod, 0));
    return true;
  }
  InputKind kind;
  // Updates the held flags that PassEvent reads; kind is set only when this returns true.
  if (!PointerInputOf(e, Pointer.LeftHeld, Pointer.MiddleHeld, kind)) return false;
  // Only motion and button events get this far, so one of these two union members is the valid
  // one.
  int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
  int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
  int winW = 0, winH = 0, drawW = GraphWidth, drawH = GraphHeight;
  PresentedArea(winW, winH, drawW, drawH);
  FramePoint p = WindowToFrame(x, y, winW, winH, drawW, drawH);
  // Only a press passes its clicks on, so PointerDouble never marks a move or release.
  int clicks = e.type == SDL_MOUSEBUTTONDOWN ? e.button.clicks : 0;
  PushPointerEvent(kind, p.X, p.Y, PointerModsOf(Pointer.KeyMod, clicks));
  return true;
}
