#include "runtime/Process.h"

#include <csignal>

namespace {
constexpr int MaxEndHooks = 8;
// The hooks: the counts that a signal handler reads are atomic for it.
struct HookState {
  EndHook End[MaxEndHooks] = {};
  volatile std::sig_atomic_t EndCount = 0;
  volatile std::sig_atomic_t EndRun = 0;  // a signal during an end runs nothing twice
  EndHook Keep[MaxEndHooks] = {};
  int KeepCount = 0;
};
HookState Hooks;
}  // namespace

void AtProgramEnd(EndHook hook) {
  for (int i = 0; i < Hooks.EndCount; ++i)
    if (Hooks.End[i] == hook) return;
  if (Hooks.EndCount < MaxEndHooks) {
    Hooks.End[Hooks.EndCount] = hook;
    Hooks.EndCount = Hooks.EndCount + 1;
  }
}

// Every signal is held back while the hooks run, so that a second signal (a
// SIGTERM during a slow rescue on "q") waits until the copy is complete; a
// hook counts as run only once it has returned.
void RunEndHooks() {
  HoldSignals();
  while (Hooks.EndRun < Hooks.EndCount) {
    EndHook hook = Hooks.End[Hooks.EndRun];
    hook();
    Hooks.EndRun = Hooks.EndRun + 1;
  }
  ReleaseSignals();
}

void ResetEndHooks() {
  Hooks = {};
}

void AtKeepPoint(EndHook hook) {
  for (int i = 0; i < Hooks.KeepCount; ++i)
    if (Hooks.Keep[i] == hook) return;
  if (Hooks.KeepCount < MaxEndHooks) Hooks.Keep[Hooks.KeepCount++] = hook;
}

void RunKeepHooks() {
  for (int i = 0; i < Hooks.KeepCount; ++i) Hooks.Keep[i]();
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
