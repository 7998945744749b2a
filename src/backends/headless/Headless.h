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

// What the tests set and read of the twin, in one struct: BackendReset,
// which ResetProgram (editor/Editor.h) runs with every module's reset, puts
// it back whole with one assignment. The names below are the tests' names
// for its parts.
struct HeadlessState {
  std::vector<HeadlessTone> Tones;
  std::vector<char> Stdout;  // what the program wrote there
  long ClockMs = 0;          // virtual time
  long FramesPresented = 0;
  bool KeepFrames = false;  // also keep every frame in Frames
  std::vector<std::vector<uint8_t>> Frames;
  bool GraphicsFails = false;        // InitGraph cannot enter graphics
  uint64_t Seed = 12345;             // what the "time of day" seeds with
  std::string Title = ProgramTitle;  // the window title shown last
  WindowSettings Window;             // what OpenPlatform was given
  // How much of HeadlessStderr holds what the program wrote to standard
  // error. A plain count: the end hooks, which a signal may run, append
  // there, and never while a reset runs.
  std::size_t StderrLength = 0;
  // Called each time the program begins to wait for a file descriptor, so
  // that a test can end it from outside exactly then; null for none.
  void (*OnDescriptorWait)() = nullptr;
  void (*OnMark)(int step) = nullptr;  // see HeadlessMark
};
extern HeadlessState Headless;

inline std::vector<HeadlessTone>& HeadlessTones = Headless.Tones;
inline std::vector<char>& HeadlessStdout = Headless.Stdout;
inline long& HeadlessClockMs = Headless.ClockMs;
inline long& HeadlessFramesPresented = Headless.FramesPresented;
inline uint8_t (&HeadlessLastFrame)[GraphHeight][GraphWidth] = PresentedFrame;  // presented last
inline bool& HeadlessKeepFrames = Headless.KeepFrames;
inline std::vector<std::vector<uint8_t>>& HeadlessFrames = Headless.Frames;
inline bool& HeadlessGraphicsFails = Headless.GraphicsFails;
inline uint64_t& HeadlessSeed = Headless.Seed;
inline std::string& HeadlessTitle = Headless.Title;
inline WindowSettings& HeadlessWindow = Headless.Window;
inline std::size_t& HeadlessStderrLength = Headless.StderrLength;
inline void (*&HeadlessOnDescriptorWait)() = Headless.OnDescriptorWait;
inline void (*&HeadlessOnMark)(int step) = Headless.OnMark;

// What the program wrote to standard error: a fixed buffer beside the
// struct, as signal handlers write there too; its contents past
// HeadlessStderrLength never matter.
constexpr std::size_t HeadlessStderrLimit = 4096;
extern char HeadlessStderr[HeadlessStderrLimit];
// Whether standard output and standard error writes also go to descriptors
// 1 and 2. They belong to the process (a child that reports its output sets
// them), so BackendReset keeps them.
struct HeadlessEchoes {
  bool Stdout = false;
  bool Stderr = false;
};
extern HeadlessEchoes HeadlessEcho;
inline bool& HeadlessEchoStdout = HeadlessEcho.Stdout;
inline bool& HeadlessEchoStderr = HeadlessEcho.Stderr;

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
// Appends a pointer event at frame pixel (x, y) with the modifiers `mods`
// (PointerShift, ...), in order with the keys. The window gives moves only
// while the left or middle button is held, and gives no release of the right
// button; scripts keep to that.
void HeadlessPointer(InputKind kind, int x, int y, uint8_t mods = 0);
// Runs a body (usually ProgramMain) and returns its exit code.
int HeadlessRun(void (*body)());
