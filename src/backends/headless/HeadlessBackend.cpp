// The headless twin: the same platform with no window. Keys come from a
// script, time is virtual so nothing sleeps, and what would be shown or
// played is recorded for the tests.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "backends/headless/Headless.h"
#include "os/Signals.h"
#include "os/Streams.h"
#include "pc/Backend.h"
#include "pc/Surface.h"
#include "pc/System.h"
#include "pc/TextScreen.h"

HeadlessState Headless;
HeadlessEchoes HeadlessEcho;
char HeadlessStderr[HeadlessStderrLimit];

namespace {
// A key code or marker, or (Pointer true) a pointer event.
struct ScriptEntry {
  int Code;
  bool Pointer = false;
  InputEvent Event{};
  long PauseMs = 0;   // a pause: this much virtual time still to pass
  bool Mark = false;  // a mark: HeadlessOnMark(Code)
};
// The twin's own state: the script not yet typed and the tone sounding.
struct TwinState {
  std::deque<ScriptEntry> Script;
  long ToneStart = -1;
  int ToneHertz = 0;
  bool AfterHold = false;  // a mark or a pause was passed and no input came since
};
TwinState Twin;

// Types script entries into the key buffer: all of them at once, up to an
// idle marker, which holds the rest back until the program has read every
// key before it, a mark (likewise) or a pause (passed in the waits).
// Returns whether input came from behind a mark or a pause: keys typed
// now, which end a timed wait.
bool Feed() {
  bool arrived = false;
  while (!Twin.Script.empty()) {
    ScriptEntry entry = Twin.Script.front();
    if (entry.PauseMs > 0) return arrived;
    if ((entry.Code == ScriptIdle || entry.Mark) && InputWaiting()) return arrived;
    Twin.Script.pop_front();
    if (entry.Mark) {
      Twin.AfterHold = true;
      if (HeadlessOnMark) HeadlessOnMark(entry.Code);
      continue;
    }
    if (entry.Pointer)
      PushPointerEvent(entry.Event.Kind, entry.Event.X, entry.Event.Y, entry.Event.Mods);
    else if (entry.Code == ScriptBreak)
      BreakPending = 1;
    else if (entry.Code >= 0)
      PushKeyCode(static_cast<uint8_t>(entry.Code));
    else
      continue;
    arrived = arrived || Twin.AfterHold;
    Twin.AfterHold = false;
  }
  return arrived;
}

void Present() {
  if (!ComposeChangedFrame()) return;
  ++HeadlessFramesPresented;
  if (HeadlessKeepFrames) {
    const uint8_t* p = &HeadlessLastFrame[0][0];
    HeadlessFrames.emplace_back(p, p + sizeof HeadlessLastFrame);
  }
}
}  // namespace

void BackendReset() {
  Twin = {};
  Headless = {};
  std::memset(HeadlessLastFrame, 0, sizeof HeadlessLastFrame);
}

void HeadlessType(std::string_view text) {
  for (unsigned char c : text) Twin.Script.push_back({c});
}

void HeadlessKeys(std::initializer_list<int> codes) {
  for (int c : codes) Twin.Script.push_back({c});
}

void HeadlessPause(long ms) {
  if (ms <= 0) return;
  ScriptEntry entry{0};
  entry.PauseMs = ms;
  Twin.Script.push_back(entry);
}

void HeadlessMark(int step) {
  ScriptEntry entry{step};
  entry.Mark = true;
  Twin.Script.push_back(entry);
}

void HeadlessPointer(InputKind kind, int x, int y, uint8_t mods) {
  ScriptEntry entry{0, true};
  entry.Event.Kind = kind;
  entry.Event.Mods = mods;
  entry.Event.X = static_cast<int16_t>(x);
  entry.Event.Y = static_cast<int16_t>(y);
  Twin.Script.push_back(entry);
}

int HeadlessRun(void (*body)()) {
  try {
    body();
  } catch (const HeadlessExit& e) {
    return e.Code;
  }
  return 0;
}

void OpenPlatform(const WindowSettings& settings) {
  HeadlessWindow = settings;
  SetUpProcess();
}

void ShowWindowTitle(std::string_view title) {
  HeadlessTitle = title;
}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  HeadlessStdout.insert(HeadlessStdout.end(), bytes, bytes + size);
  if (HeadlessEchoStdout) WriteAllBytes(1, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size && HeadlessStderrLength < HeadlessStderrLimit; ++i)
    HeadlessStderr[HeadlessStderrLength++] = bytes[i];
  if (HeadlessEchoStderr) WriteAllBytes(2, bytes, size);
}

bool StopsShowOnScreen() {
  return HeadlessWindow.ShowStops;
}

void ShowStopOnScreen(std::string_view message, std::string_view cause) {
  if (HeadlessWindow.ShowStops) ShowStopMessage(message, cause);
}

void EndProgram(int exitCode) {
  RunEndHooks();
  BackendToneOff();
  throw HeadlessExit{exitCode};
}

bool BackendEnterGraphics() {
  if (HeadlessGraphicsFails) return false;
  FrameChanged = true;
  return true;
}

void BackendLeaveGraphics() {
  FrameChanged = true;
}

void BackendWait(long timeoutMs) {
  Present();
  bool arrived = Feed();
  // A pause of the script passes while nothing waits; its end ends a timed
  // wait early, as a new key would.
  long waited = 0;
  while (!InputWaiting() && !BreakPending && !Twin.Script.empty() &&
         Twin.Script.front().PauseMs > 0) {
    ScriptEntry& pause = Twin.Script.front();
    long step = timeoutMs < 0 ? pause.PauseMs : std::min(pause.PauseMs, timeoutMs - waited);
    HeadlessClockMs += step;
    waited += step;
    pause.PauseMs -= step;
    if (pause.PauseMs > 0) return;  // the timed wait ran out first
    Twin.Script.pop_front();
    Twin.AfterHold = true;
    if (timeoutMs >= 0) return;  // the keys after it come at the next wait
    Feed();
  }
  if (timeoutMs < 0) {
    if (InputWaiting() || BreakPending) return;
    throw HeadlessExit{HeadlessKeysRanOut};
  }
  // Scripted keys are all typed at once, so a timed wait always runs out,
  // but for keys that come after a mark or a pause: they are typed now.
  if (arrived) return;
  HeadlessClockMs += timeoutMs - waited;
}

void BackendPoll() {
  Feed();
}

// Real descriptors wait for real: a signal (a break) ends the wait early.
void BackendWaitForDescriptor(int fd, StreamWait wait) {
  Present();
  if (HeadlessOnDescriptorWait) HeadlessOnDescriptorWait();
  WaitOnStream(fd, wait);
}

long BackendNowMs() {
  return HeadlessClockMs;
}

uint64_t BackendClockSeed() {
  return HeadlessSeed;
}

void BackendToneOn(int hertz) {
  BackendToneOff();
  Twin.ToneStart = HeadlessClockMs;
  Twin.ToneHertz = hertz;
}

void BackendToneOff() {
  if (Twin.ToneStart < 0) return;
  HeadlessTones.push_back({Twin.ToneStart, HeadlessClockMs - Twin.ToneStart, Twin.ToneHertz});
  Twin.ToneStart = -1;
}
