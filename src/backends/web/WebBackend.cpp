// The page: the platform shown on a web page's canvas, with the browser's
// keys and pointer, Web Audio for the speaker and the browser's storage for
// the folder. The module's imports are in library.js, the page in page.js.
// The program's blocking waits sleep through Asyncify, which lets the
// browser run its events meanwhile.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "backends/web/WebKeys.h"
#include "os/Signals.h"
#include "pc/Backend.h"
#include "pc/System.h"
#include "runtime/RunError.h"

extern "C" {
int vurn_wait(int ms);
int vurn_next_event(char* key, int keyRoom, char* code, int codeRoom, int* info);
int vurn_events_waiting();
void vurn_present(const uint8_t* frame, const uint32_t* palette);
double vurn_now_ms();
void vurn_tone(int hertz, double startMs, double lengthMs);  // on the program's clock
void vurn_title(const char* text);
void vurn_output(int stream, const char* bytes, std::size_t size);
int vurn_sync(int why);  // 0 a keep point, 1 a save, 2 the end; see WebSystem.cpp
void vurn_fullscreen();
void vurn_ended(int code);
}

extern bool WebFolderKeptAfter;  // WebSystem.cpp

namespace {
constexpr char Folder[] = "/levels";  // the browser's storage, mounted and loaded by page.js
// Every stroke is in storage within a second: once the input pauses for a
// slice, or at the latest this long after the first input not yet kept.
constexpr long KeepSliceMs = 250;
constexpr long KeepLatestMs = 700;

// The program's clock moves when it waits, as a timer tick would: the work
// between two waits takes no time, so a wait's end is reckoned from the
// same moment as what the program did just before it.
long ClockMs = 0;
bool InputArrived = false;    // a key code, pointer event or break came during this wait
bool InputSinceKeep = false;  // something may have changed since the last keep point
bool KeepNow = false;         // the page asked for a keep point at once
long FirstUnkeptInputMs = 0;
bool ToneSounding = false;
int ToneHertz = 0;
long ToneStartMs = 0;
long ToneHeldUntilMs = -1;  // where the program's timed waits with the tone on were to end

void PresentIfChanged() {
  if (ComposeChangedFrame()) vurn_present(&PresentedFrame[0][0], PaletteRgb);
}

void TakeKey(const char* key, const char* code, unsigned modifiers) {
  if (IsWebFullscreenKey(code, modifiers)) {
    vurn_fullscreen();
    return;
  }
  WebKeyCodes k = TranslateWebKey(key, code, modifiers);
  if (k.Break) BreakPending = 1;
  for (int i = 0; i < k.Count; ++i) PushKeyCode(k.Codes[i]);
  if (k.Break || k.Count > 0) InputArrived = true;
}

// Feeds what the page queued: keys, the pointer's events, a break.
void TakeEvents() {
  char key[64], code[64];
  int info[4];
  for (int type; (type = vurn_next_event(key, sizeof key, code, sizeof code, info)) != 0;) {
    if (type == 1) {
      TakeKey(key, code, static_cast<unsigned>(info[0]));
    } else if (type == 2) {
      PushPointerEvent(static_cast<InputKind>(info[0]), static_cast<int16_t>(info[1]),
                       static_cast<int16_t>(info[2]), static_cast<uint8_t>(info[3]));
      InputArrived = true;
    } else if (type == 3) {
      BreakPending = 1;
      InputArrived = true;
    } else if (type == 4) {  // the tab is hidden or going: keep the edits now
      KeepNow = true;
    }
  }
  if (InputArrived && !InputSinceKeep) {
    InputSinceKeep = true;
    FirstUnkeptInputMs = BackendNowMs();
  }
}

// Puts the edits in storage when some may have come since the last time
// (a closed tab runs no end hook): in a pause of the input, so that keys
// typed ahead are not held up by the storage, or when it is overdue.
// A store that takes nothing stops the program as a full or failing disk
// would, so that no edit is lost quietly; the end keeps the rescue where it can.
void KeepIfDue(bool pause) {
  bool now = KeepNow;
  KeepNow = false;
  if (!InputSinceKeep || (!now && !pause && BackendNowMs() - FirstUnkeptInputMs < KeepLatestMs))
    return;
  InputSinceKeep = false;
  WebFolderKeptAfter = true;
  RunKeepHooks();
  WebFolderKeptAfter = false;
  int result = vurn_sync(0);
  if (result == 0 || result == 3) return;
  NoteStopCause("the browser's storage",
                result == 1 ? "full, the edits could not be kept" : "it refused the edits");
  RunError(result == 1 ? 101 : 162, StopSite::SaveCommit);
}
}  // namespace

// ---- The platform's part of the program ----

void OpenPlatform(const WindowSettings&) {
  SetUpProcess();
  DesktopMode = true;  // the page has no standard streams that anyone reads
  // The browser's process starts with no permission bits allowed at all:
  // a new file would get mode 0 and a second save to it would fail.
  umask(022);
  if (chdir(Folder) != 0) {
    std::fprintf(stderr, "vurnmap: the browser's storage is not available\n");
    EndProgram(1);
  }
  ClockMs = static_cast<long>(vurn_now_ms());
  FrameChanged = true;
}

// The page's names are Latin-1, a byte a character, as its dialogs type
// them: the title shows them as those characters (C1 controls as '?').
void ShowWindowTitle(std::string_view title) {
  static char utf8[2048], shown[1024], last[1024];
  if (!last[0]) std::strcpy(last, ProgramTitle);
  std::size_t length = 0;
  for (char byte : title) {
    auto c = static_cast<unsigned char>(byte);
    if (length + 3 > sizeof utf8) break;
    if (c < 0x80) {
      utf8[length++] = byte;
    } else if (c < 0xA0) {
      utf8[length++] = '?';
    } else {
      utf8[length++] = static_cast<char>(0xC0 | (c >> 6));
      utf8[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::size_t n = TitleAsShown(std::string_view(utf8, length), shown, sizeof shown);
  if (std::strcmp(shown, last) == 0) return;
  std::memcpy(last, shown, n + 1);
  vurn_title(shown);
}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  vurn_output(1, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  vurn_output(2, bytes, size);
}

// The page shows every end with its output beside the picture (page.js).
void ShowStopOnScreen(std::string_view, std::string_view) {}
bool StopsShowOnScreen() {
  return false;
}

void EndProgram(int exitCode) {
  WebFolderKeptAfter = true;
  RunEndHooks();
  WebFolderKeptAfter = false;
  BackendToneOff();
  vurn_sync(2);
  vurn_ended(exitCode);
  // The page shows the end and starts any new run in a module of its own;
  // this one sleeps for good, as the page sends it nothing any more.
  for (;;) vurn_wait(-1);
}

bool BackendEnterGraphics() {
  FrameChanged = true;
  return true;
}

void BackendLeaveGraphics() {
  FrameChanged = true;
}

void BackendWait(long timeoutMs) {
  long start = BackendNowMs();
  if (ToneSounding && timeoutMs >= 0 && start + timeoutMs > ToneHeldUntilMs)
    ToneHeldUntilMs = start + timeoutMs;
  PresentIfChanged();
  InputArrived = false;
  TakeEvents();
  if (KeepNow) KeepIfDue(true);
  // Keys already waiting end only an open-ended wait, as in the window.
  while (!InputArrived && !BreakPending && !(timeoutMs < 0 && KeysWaiting())) {
    KeepIfDue(false);
    long slice = KeepSliceMs;
    if (timeoutMs >= 0) {
      long left = timeoutMs - (BackendNowMs() - start);
      if (left <= 0) return;
      if (left < slice) slice = left;
    }
    vurn_wait(static_cast<int>(slice));
    ClockMs = static_cast<long>(vurn_now_ms());
    TakeEvents();
    if (!InputArrived && (slice == KeepSliceMs || KeepNow)) KeepIfDue(true);
  }
}

void BackendPoll() {
  ClockMs = static_cast<long>(vurn_now_ms());
  TakeEvents();
}

// Files in the browser's storage never make a step wait; a partner that has
// not come yet (a negative descriptor) is waited for one short slice.
void BackendWaitForDescriptor(int fd, StreamWait) {
  PresentIfChanged();
  if (fd < 0) vurn_wait(100);
  ClockMs = static_cast<long>(vurn_now_ms());
  TakeEvents();
}

// A module instance runs the program once; the page makes a new one to start again.
void BackendReset() {}

long BackendNowMs() {
  return ClockMs;
}

uint64_t BackendClockSeed() {
  return static_cast<uint64_t>(emscripten_date_now() * 1000.0);  // microseconds, as the window's
}

// The speaker's tone goes to Web Audio once its length on the program's
// clock is known, at the distance from the one before that the program kept.
// The browser's timers wake late by several milliseconds, so a tone ends
// where the program's waits were to end, not where they did.
void BackendToneOn(int hertz) {
  BackendToneOff();
  ToneSounding = true;
  ToneHertz = hertz;
  ToneStartMs = BackendNowMs();
  ToneHeldUntilMs = -1;
}

void BackendToneOff() {
  if (!ToneSounding) return;
  ToneSounding = false;
  long end = BackendNowMs();
  if (ToneHeldUntilMs >= ToneStartMs && ToneHeldUntilMs < end) end = ToneHeldUntilMs;
  vurn_tone(ToneHertz, static_cast<double>(ToneStartMs), static_cast<double>(end - ToneStartMs));
}
