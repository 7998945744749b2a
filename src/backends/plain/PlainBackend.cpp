// The backend of the command-line tools: a plain process with no window, no
// keyboard and no sound. The graphics surface is drawn in memory, standard
// output and error are the process's own, and a stop ends the process with
// its exit code after the end hooks.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "os/Signals.h"
#include "os/Streams.h"
#include "os/posix/Poll.h"
#include "pc/Backend.h"
#include "pc/System.h"

void OpenPlatform(const WindowSettings&) {
  SetUpProcess();
}

void ShowWindowTitle(std::string_view) {}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  // The tools write their own lines through stdio: keep the order.
  std::fflush(stdout);
  WriteAllBytes(STDOUT_FILENO, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  WriteAllBytes(STDERR_FILENO, bytes, size);
}

void ShowStopOnScreen(std::string_view, std::string_view) {}  // no screen
bool StopsShowOnScreen() {
  return false;
}

void EndProgram(int exitCode) {
  RunEndHooks();
  std::fflush(stdout);
  _exit(exitCode);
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
    poll(nullptr, 0, static_cast<int>(timeoutMs));
    return;
  }
  if (BreakPending) return;
  static const char Message[] = "no keyboard: this program cannot wait for a key\n";
  WriteStandardError(Message, sizeof Message - 1);
  EndProgram(1);
}

void BackendPoll() {}

void BackendReset() {}

void BackendWaitForDescriptor(int fd, StreamWait wait) {
  FrameChanged = false;
  if (fd < 0) {
    poll(nullptr, 0, 100);
    return;
  }
  pollfd p{fd, PollEvents(wait), 0};
  while (!BreakPending && poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

long BackendNowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

uint64_t BackendClockSeed() {
  return static_cast<uint64_t>(std::time(nullptr));
}

void BackendToneOn(int) {}
void BackendToneOff() {}
