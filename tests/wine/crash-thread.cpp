// A fault inside a running Windows program, as a crash would have it: a
// thread started in the program (found by its file's name) at an address
// where no code is. The program's unhandled-exception filter then runs.
// Usage (under Wine): crash-thread.exe PROGRAM.exe; exits 0 once started.
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD pid = 0;
  for (BOOL more = Process32FirstW(all, &entry); more; more = Process32NextW(all, &entry))
    if (_wcsicmp(entry.szExeFile, argv[1]) == 0) pid = entry.th32ProcessID;
  CloseHandle(all);
  if (pid == 0) return 3;
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (!process) return 4;
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, nullptr, nullptr, 0, nullptr);
  return thread ? 0 : 5;
}
