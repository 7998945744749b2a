// Control of the headless twin, for the tests: keys from a script, a virtual
// clock, tones recorded with their times, and every presented frame kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/Backend.h"
#include "pc/Input.h"
#include "pc/System.h"

// Script entries: key codes 0..255, or these markers.
constexpr int ScriptBreak = -1;  // Ctrl-Break pressed at this point
constexpr int ScriptIdle = -2;   // the rest is typed once all before is read

// The exit code a run reports when it waited for a key after the script ran out.
constexpr int HeadlessKeysRanOut = -1000;

struct HeadlessTone {
  long StartMs;
  long LengthMs;
  int Hertz;
};

struct HeadlessExit {  // thrown by EndProgram, caught by HeadlessRun
  int Code;
};

extern std::vector<HeadlessTone> HeadlessTones;
extern std::vector<char> HeadlessStdout;  // what the program wrote there
extern long HeadlessClockMs;              // virtual time
extern long HeadlessFramesPresented;
inline uint8_t (&HeadlessLastFrame)[GraphHeight][GraphWidth] = PresentedFrame;  // presented last
extern bool HeadlessKeepFrames;  // also keep every frame below
extern std::vector<std::vector<uint8_t>> HeadlessFrames;
extern bool HeadlessGraphicsFails;     // InitGraph cannot enter graphics
extern uint64_t HeadlessSeed;          // what the "time of day" seeds with
extern bool HeadlessEchoStdout;        // also pass stdout writes to fd 1
extern std::string HeadlessTitle;      // the window title shown last
extern WindowSettings HeadlessWindow;  // what OpenPlatform was given
// What the program wrote to standard error (a fixed buffer, as signal
// handlers write there too), and whether it also goes to fd 2.
constexpr std::size_t HeadlessStderrLimit = 4096;
extern char HeadlessStderr[HeadlessStderrLimit];
extern std::size_t HeadlessStderrLength;
extern bool HeadlessEchoStderr;
// Called each time the program begins to wait for a file descriptor, so
// that a test can end it from outside exactly then; null for none.
extern void (*HeadlessOnDescriptorWait)();

// The twin's own state goes back to its start in BackendReset, which
// ResetProgram (editor/Editor.h) runs with every module's reset: the
// settings above too, but for the two echoes, which belong to the process.
// Appends keys: each character of `text` as its code.
void HeadlessType(std::string_view text);
// Appends script entries as they stand (codes, 0 + scan codes, markers).
void HeadlessKeys(std::initializer_list<int> codes);
// Appends a pause: once every key before it is read, the rest is held back
// until `ms` of virtual time have passed in the program's waits, as if the
// user stopped typing for that long.
void HeadlessPause(long ms);
// Appends a mark: once every key before it is read (the program waits for
// the next), HeadlessOnMark is called with `step`, e.g. to report progress.
void HeadlessMark(int step);
extern void (*HeadlessOnMark)(int step);
// Appends a pointer event at frame pixel (x, y) with the modifiers `mods`
// (PointerShift, ...), in order with the keys. The window gives moves only
// while the left or middle button is held, and gives no release of the right
// button; scripts keep to that.
void HeadlessPointer(InputKind kind, int x, int y, uint8_t mods = 0);
// Runs a body (usually ProgramMain) and returns its exit code.
int HeadlessRun(void (*body)());
