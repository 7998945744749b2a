// SPDX-License-Identifier: MIT
// A run on this system: its process id and the time the process was
// created (GetProcessTimes), a wall-clock time that no later process of
// the same id shares, in this boot or another: the boot needs no name.
#include "os/Processes.h"

#include <windows.h>

#include <cwchar>

#include "Wide.h"

namespace {
// The creation time of a process in 100 ns steps since 1601, 0 when
// unknown; `ended` when it has ended.
unsigned long long StartOf(HANDLE process, bool& ended) {
  FILETIME created, exited, kernel, user;
  ended = false;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  DWORD code = 0;
  ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

RunIdentity ThisRun() {
  RunIdentity run;
  run.Pid = static_cast<long>(GetCurrentProcessId());
  bool ended;
  run.Start = StartOf(GetCurrentProcess(), ended);
  return run;
}

bool RunStillRuns(const RunIdentity& run) {
  if (run.Pid <= 0) return false;
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(run.Pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's, alive
  bool ended;
  unsigned long long start = StartOf(process, ended);
  CloseHandle(process);
  if (ended) return false;
  return !(run.Start && start && run.Start != start);
}

void WorkingFolder(char (&out)[PATH_MAX]) {
  static wchar_t wide[WideNameRoom];
  DWORD n = GetCurrentDirectoryW(WideNameRoom, wide);
  out[0] = '\0';
  if (n == 0 || n >= WideNameRoom) return;
  const wchar_t* name = std::wcsncmp(wide, L"\\\\?\\", 4) == 0 ? wide + 4 : wide;
  if (!ToUtf8(name, out, sizeof out)) out[0] = '\0';
}
