// The key loop's input: key codes and the pointer's events, read in the
// order they arrived. The text screens read keys only (NextKeyCode), and the
// pointer's events waiting ahead of a key are dropped there.
#pragma once
#include <cstdint>

enum class InputKind : uint8_t {
  Key,            // Code holds the key code
  LeftPress,      // the left button went down at (X, Y)
  LeftMove,       // the pointer moved to (X, Y) with the left button held
  LeftRelease,    // the left button came up at (X, Y)
  RightPress,     // the right button went down at (X, Y)
  MiddlePress,    // the middle button went down at (X, Y)
  MiddleMove,     // the pointer moved to (X, Y) with the middle button held
  MiddleRelease,  // the middle button came up at (X, Y)
  WheelUp,        // the wheel turned one step away from the user, the pointer at (X, Y)
  WheelDown,      // and one step towards the user
};

// What a pointer event's Mods holds: the modifier keys held at the event,
// and for a press whether it was the second click of a double-click.
constexpr uint8_t PointerShift = 1;
constexpr uint8_t PointerCtrl = 2;
constexpr uint8_t PointerAlt = 4;
constexpr uint8_t PointerDouble = 8;

// X and Y are frame pixels (0..639, 0..479 on the picture; beyond it on the
// black bands around the picture or outside the window).
struct InputEvent {
  InputKind Kind = InputKind::Key;
  uint8_t Code = 0;
  uint8_t Mods = 0;  // pointer events: PointerShift | PointerCtrl | ...
  int16_t X = 0, Y = 0;
};

// Waits for a key code or a pointer event and returns it; a break pending
// ends the program as at a key read.
InputEvent NextInput();

// Work that falls due a while after the program's state changed (the
// recovery copy), done while the program waits for input, so that nothing
// happens between two codes. `due` says in how many milliseconds from
// `nowMs` the work is due: 0 now, negative when nothing is due. One pair is
// kept; null forgets it.
using IdleDue = long (*)(long nowMs);
using IdleWork = void (*)(long nowMs);
void WhileWaiting(IdleDue due, IdleWork work);

// One wait for input as BackendWait(-1), but one that ends when the idle
// work falls due and does it; the callers wait again while nothing waits.
void WaitForInput();
