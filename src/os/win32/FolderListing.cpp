// SPDX-License-Identifier: MIT
// A folder's names through FindFirstFileW, in UTF-8.
#include "os/FolderListing.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "Wide.h"

// Lists a folder by searching for everything in it, adding each name except "." and ".." to the
// caller's vector, which is not cleared first. The renaming call beside it works alone; both
// return 0 or an errno value.
int ListFolder(const char* folder, std::vector<std::string>& names) {
  static thread_local wchar_t wide[WideNameRoom];
  char pattern[PATH_MAX];
  std::size_t length = 0;
  // Keeps three bytes free for the separator, the '*' and the terminator.
  for (; folder[length] && length + 3 < sizeof pattern; ++length) pattern[length] = folder[length];
  if (folder[length]) return ENAMETOOLONG;
  if (length == 0) pattern[length++] = '.';
  if (pattern[length - 1] != '/' && pattern[length - 1] != '\\') pattern[length++] = '\\';
  pattern[length++] = '*';
  pattern[length] = '\0';
  if (!ToWideName(pattern, wide)) return errno;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(wide, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND) return 0;  // an empty drive's root
    return why == ERROR_DIRECTORY ? ENOTDIR : ErrnoOfSystemError(why);
  }
  char name[MAX_PATH * 4];
  do {
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0)
      continue;
    // A name that can't be converted is left out and the listing goes on.
    if (ToUtf8(found.cFileName, name, sizeof name)) names.emplace_back(name);
  } while (FindNextFileW(h, &found));
  // The loop ends on failure as well as at the end; only this code tells them apart, so it is read
  // before FindClose.
  DWORD why = GetLastError();
  FindClose(h);
  return why == ERROR_NO_MORE_FILES ? 0 : ErrnoOfSystemError(why);
}
int RenameWithoutReplacing(const char* from, const char* to) {
  static thread_local wchar_t a[WideNameRoom], b[WideNameRoom];
  if (!ToWideName(from, a) || !ToWideName(to, b)) return errno;
  // Without MOVEFILE_REPLACE_EXISTING, a taken name makes the move fail.
  return MoveFileExW(a, b, MOVEFILE_WRITE_THROUGH) ? 0 : ErrnoOfSystemError(GetLastError());
}
