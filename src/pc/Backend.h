// The seam between the portable platform code (surface, console, files) and
// the backends, a folder each: the SDL window (sdl/), the headless twin the
// tests drive (headless/), the command-line tools' plain process (plain/)
// and the web page (web/). Exactly one backend is linked into a program;
// the core never sees which.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "pc/Input.h"
#include "pc/Video.h"

// ---- Portable state the backends read or feed (Frame.cpp, Keyboard.cpp) ----

// Set by every change to the surface or the text screen and by mode
// switches; the backend presents a frame and clears it when it next waits.
extern bool FrameChanged;

// Renders what the screen shows now as colour numbers: the graphics surface
// in graphics mode; in text mode the 80 x 25 cells of 8 x 16 pixels at
// (8(c-1), 40 + 16(r-1)) with the cursor, black bands above and below.
void ComposeFrame(uint8_t out[GraphHeight][GraphWidth]);

// The frame a backend presents, and its one way to make it: when FrameChanged
// is set, composes the screen into PresentedFrame, clears the flag and says
// true; otherwise leaves the frame shown last and says false.
extern uint8_t PresentedFrame[GraphHeight][GraphWidth];
bool ComposeChangedFrame();

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t PaletteRgb[16];

// Key codes and pointer events waiting in order. A key without a character
// is pushed as 0 and then its scan code.
void PushKeyCode(uint8_t code);
// At frame pixel (x, y), with the modifiers held (PointerShift, ...).
void PushPointerEvent(InputKind kind, int16_t x, int16_t y, uint8_t mods = 0);
void DropWaitingKeys();           // and the pointer events with them
void DropWaitingPointerEvents();  // when no key code waits behind them
bool KeysWaiting();               // a key code waits
bool InputWaiting();              // a key code or a pointer event waits
uint8_t PopKeyCode();             // the next key code; pointer events before it are dropped

// Set when Ctrl-Break, an interrupt signal or the window's close button
// arrives; acted on by CheckBreak().
extern volatile std::sig_atomic_t BreakPending;

// No keys waiting and no break pending, as at start.
void ResetKeyboard();

// ---- Implemented by each backend ----

bool BackendEnterGraphics();  // false when graphics cannot be entered
void BackendLeaveGraphics();
// Presents a frame if FrameChanged, then waits for events for at most
// timeoutMs (negative: until a key waits or a break is pending), feeding
// keys and breaks. A timed wait may end early only when a new key or break
// arrives during it, never just because keys were already waiting.
void BackendWait(long timeoutMs);
// Takes in pending events without waiting and without presenting.
void BackendPoll();
// What a wait on an open file (a pipe, a terminal, a FIFO) waits for.
enum class StreamWait : unsigned char {
  Read,   // bytes to read, or the end
  Write,  // room to write
};
// Presents a frame if FrameChanged, then waits until the open file `fd` (a
// handle of os/'s file calls) is ready for `wait` (an error or hang-up
// counts as ready) or a break is pending, feeding keys and breaks
// meanwhile. With a negative `fd` it waits one short slice (for a partner
// that has not come yet).
void BackendWaitForDescriptor(int fd, StreamWait wait);
// The backend's own state as at program start (ResetProgram runs it with
// every module's reset): the twin's script, clock and recordings. The window
// and the plain process run the program once and keep nothing to reset.
void BackendReset();
long BackendNowMs();          // monotonic milliseconds
uint64_t BackendClockSeed();  // from the time of day
void BackendToneOn(int hertz);
void BackendToneOff();
// Each backend also implements System.h: OpenPlatform (which runs
// SetUpProcess, Signals.h, first), WriteStandardOutput, WriteStandardError
// and EndProgram, which runs the end hooks first. The window then ends the
// process with _exit: tearing SDL's video down races its own messages to the
// window. The plain process ends with _exit too. The twin throws
// HeadlessExit instead, which HeadlessRun catches, so that one test process
// can run the program many times.
