// SPDX-License-Identifier: MIT
// The process on this system: its standard descriptors, open and in binary
// mode; Ctrl+C and Ctrl+Break in a console as a break; the console closed,
// the user logging off or the machine shutting down, and a crash, each
// ending the program after its end hooks.
#include "os/Signals.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cwchar>

#include "pc/Backend.h"
#include "runtime/Process.h"

namespace {
HANDLE MainThread = nullptr;
// Held from HoldSignals to ReleaseSignals; an end from another thread
// waits for it, a crash on the program's own thread enters it again.
CRITICAL_SECTION Holding;
struct HoldingSetUp {
  HoldingSetUp() { InitializeCriticalSection(&Holding); }
};
HoldingSetUp HoldingAtStart;

// Holds the program's own thread still when the end comes from another
// thread (the console's handler, a thread that crashed), as a signal would
// hold it, so that the hooks see no half-done step change under them; a
// step between HoldSignals and ReleaseSignals is finished first.
void HoldMainThread() {
  EnterCriticalSection(&Holding);
  if (MainThread && GetThreadId(MainThread) != GetCurrentThreadId()) SuspendThread(MainThread);
}

[[noreturn]] void EndFromOutside(int code) {
  HoldMainThread();
  RunEndHooks();
  ExitProcess(static_cast<UINT>(code));
}

BOOL WINAPI ConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      BreakPending = 1;
      return TRUE;
    case CTRL_CLOSE_EVENT:
      EndFromOutside(128 + 1);  // as a hang-up ends it elsewhere
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      EndFromOutside(128 + 15);  // as a request to end
    default:
      return FALSE;
  }
}

// A crash: the hooks, then the end with the fault's own code, as the system
// would end it, but without the error report's dialog, which would wait
// with the program's thread held.
LONG WINAPI Crashed(EXCEPTION_POINTERS* fault) {
  HoldMainThread();
  RunEndHooks();
  TerminateProcess(GetCurrentProcess(), fault && fault->ExceptionRecord
                                            ? fault->ExceptionRecord->ExceptionCode
                                            : EXCEPTION_ACCESS_VIOLATION);
  return EXCEPTION_CONTINUE_SEARCH;
}

void Aborted(int) {
  RunEndHooks();
  ExitProcess(128 + 6);
}

void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1) {
      int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
      }
    }
    _setmode(fd, _O_BINARY);  // a map written to standard output keeps its CR LF
  }
}

}  // namespace

void SetUpProcess() {
  // No message box for a drive without its disk or for a crash: the
  // program says what failed in its own words.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  OpenStandardDescriptors();
  if (!MainThread)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &MainThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(ConsoleEvent, TRUE);
  ULONG guarantee = 64 * 1024;  // room for the hooks after a stack overflow
  SetThreadStackGuarantee(&guarantee);
  SetUnhandledExceptionFilter(Crashed);
  std::signal(SIGABRT, Aborted);
}

void HoldSignals() {
  EnterCriticalSection(&Holding);
}

void ReleaseSignals() {
  LeaveCriticalSection(&Holding);
}
