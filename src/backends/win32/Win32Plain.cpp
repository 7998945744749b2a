// SPDX-License-Identifier: MIT
// The backend of the command-line tools on this system: a plain process
// with no window, no keyboard and no sound. The graphics surface is drawn
// in memory, standard output and error are the process's own (binary), and
// a stop ends the process with its exit code after the end hooks.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <ctime>

#include "os/Signals.h"
#include "pc/Backend.h"
#include "pc/System.h"
#include "runtime/Process.h"

namespace {
void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    unsigned part = size > 0x10000000 ? 0x10000000 : static_cast<unsigned>(size);
    int n = _write(fd, bytes, part);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}
}  // namespace

void OpenPlatform(const WindowSettings&) {
  SetUpProcess();
}

void ShowWindowTitle(std::string_view) {}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  // The tools write their own lines through stdio: keep the order.
  std::fflush(stdout);
  WriteAll(1, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  WriteAll(2, bytes, size);
}

void ShowStopOnScreen(std::string_view, std::string_view) {}  // no screen

bool StopsShowOnScreen() {
  return false;
}

void EndProgram(int exitCode) {
  RunEndHooks();
  std::fflush(stdout);
  ExitProcess(static_cast<UINT>(exitCode));
}

bool BackendEnterGraphics() {
  FrameChanged = true;
  return true;
}

void BackendLeaveGraphics() {
  FrameChanged = true;
}

// No keyboard: a wait for a key could never end, so it ends the program.
void BackendWait(long timeoutMs) {
  FrameChanged = false;
  if (timeoutMs >= 0) {
    Sleep(static_cast<DWORD>(timeoutMs));
    return;
  }
  if (BreakPending) return;
  static const char Message[] = "no keyboard: this program cannot wait for a key\n";
  WriteStandardError(Message, sizeof Message - 1);
  EndProgram(1);
}

void BackendPoll() {}

void BackendReset() {}

// Pipes and the console are read and written as they come: a read or a
// write waits inside the call. A partner not there yet is waited for in
// short slices.
void BackendWaitForDescriptor(int fd, StreamWait) {
  FrameChanged = false;
  if (fd < 0) Sleep(100);
}

long BackendNowMs() {
  return static_cast<long>(GetTickCount64());
}

uint64_t BackendClockSeed() {
  return static_cast<uint64_t>(std::time(nullptr));
}

void BackendToneOn(int) {}
void BackendToneOff() {}
