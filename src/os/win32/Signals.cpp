// SPDX-License-Identifier: MIT
// The process on this system: its standard descriptors, open and in binary
// mode; Ctrl+C and Ctrl+Break in a console as a break; the console closed,
// the user logging off or the machine shutting down, and a crash, each
// ending the program after its end hooks. The user's folders come from the
// system's places for them (%LOCALAPPDATA%, %APPDATA%).
#include "os/Signals.h"

#include <windows.h>

#include <csignal>
#include <cwchar>

#include "pc/Backend.h"
#include "runtime/Process.h"

namespace {
HANDLE MainThread = nullptr;

// Ends the program from another thread (the console's handler): the
// program's own thread is held still first, as a signal would hold it, so
// that the hooks see no half-done step change under them.
[[noreturn]] void EndFromOutside(int code) {
  if (MainThread && GetThreadId(MainThread) != GetCurrentThreadId()) SuspendThread(MainThread);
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

LONG WINAPI Crashed(EXCEPTION_POINTERS*) {
  RunEndHooks();
  return EXCEPTION_CONTINUE_SEARCH;  // the system ends the process with the fault's code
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

// The user's folders where the program looks for them, unless given.
void SetFolder(const wchar_t* name, const wchar_t* from) {
  const wchar_t* given = _wgetenv(name);
  bool whole =
      given && ((given[0] && given[1] == L':') || (given[0] == L'\\' && given[1] == L'\\'));
  if (whole) return;  // a folder of this system given by the user
  const wchar_t* base = _wgetenv(from);
  if (!base || !*base) return;
  SetEnvironmentVariableW(name, base);
  _wputenv_s(name, base);
}

struct FolderSetUp {
  FolderSetUp() {
    SetFolder(L"XDG_STATE_HOME", L"LOCALAPPDATA");  // the recovery copies
    SetFolder(L"XDG_DATA_HOME", L"APPDATA");        // the level folder
  }
};
FolderSetUp FoldersAtStart;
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
