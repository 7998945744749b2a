#include "runtime/Process.h"

#include <csignal>

namespace {
constexpr int MaxEndHooks = 8;
EndHook EndHooks[MaxEndHooks];
volatile std::sig_atomic_t EndHookCount = 0;
volatile std::sig_atomic_t EndHooksRun = 0;  // a signal during an end runs nothing twice
EndHook KeepHooks[MaxEndHooks];
int KeepHookCount = 0;
}  // namespace

void AtProgramEnd(EndHook hook) {
  for (int i = 0; i < EndHookCount; ++i)
    if (EndHooks[i] == hook) return;
  if (EndHookCount < MaxEndHooks) {
    EndHooks[EndHookCount] = hook;
    EndHookCount = EndHookCount + 1;
  }
}

// Every signal is held back while the hooks run, so that a second signal (a
// SIGTERM during a slow rescue on "q") waits until the copy is complete; a
// hook counts as run only once it has returned.
void RunEndHooks() {
  HoldSignals();
  while (EndHooksRun < EndHookCount) {
    EndHook hook = EndHooks[EndHooksRun];
    hook();
    EndHooksRun = EndHooksRun + 1;
  }
  ReleaseSignals();
}

void ResetEndHooks() {
  EndHookCount = 0;
  EndHooksRun = 0;
  KeepHookCount = 0;
}

void AtKeepPoint(EndHook hook) {
  for (int i = 0; i < KeepHookCount; ++i)
    if (KeepHooks[i] == hook) return;
  if (KeepHookCount < MaxEndHooks) KeepHooks[KeepHookCount++] = hook;
}

void RunKeepHooks() {
  for (int i = 0; i < KeepHookCount; ++i) KeepHooks[i]();
}

namespace {
// What the end hooks said, for a stop's screen.
struct EndLinesState {
  char Text[1024];
  std::size_t Length = 0;
};
EndLinesState Said;
}  // namespace

void WriteEndLine(const char* text, std::size_t size) {
  WriteStandardError(text, size);
  for (std::size_t i = 0; i < size && Said.Length < sizeof Said.Text; ++i)
    Said.Text[Said.Length++] = text[i];
}

std::string_view EndLines() {
  return {Said.Text, Said.Length};
}

void ResetEndLines() {
  Said = {};
}
