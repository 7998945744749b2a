// The key loop's input: key codes and the pointer's events, read in the
// order they arrived. The text screens read keys only (NextKeyCode), and the
// pointer's events waiting ahead of a key are dropped there.
#pragma once
#include <cstdint>

enum class InputKind : uint8_t {
  Key,          // Code holds the key code
  LeftPress,    // the left button went down at (X, Y)
  LeftMove,     // the pointer moved to (X, Y) with the left button held
  LeftRelease,  // the left button came up at (X, Y)
  RightPress,   // the right button went down at (X, Y)
};

// X and Y are frame pixels (0..639, 0..479 on the picture; beyond it on the
// black bands around the picture or outside the window).
struct InputEvent {
  InputKind Kind = InputKind::Key;
  uint8_t Code = 0;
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
