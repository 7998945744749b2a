// SPDX-License-Identifier: MIT
#include "Wide.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

bool ToWideName(const char* utf8, wchar_t* out, std::size_t room) {
  // The length -1 makes the count include the closing NUL, so even an empty name gives 1 and 0 is
  // left to mean failure.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, static_cast<int>(room));
  if (n <= 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION) {
    // No UTF-8: a name typed in the program's dialogs, one byte a
    // character (Latin-1), as its screen shows them.
    std::size_t i = 0;
    for (; utf8[i] && i + 1 < room; ++i) out[i] = static_cast<unsigned char>(utf8[i]);
    out[i] = L'\0';
    // Text left over means the name did not fit: n becomes 0 and the error set below turns into
    // ENAMETOOLONG, where the stale translation error would give ENOENT.
    n = utf8[i] ? 0 : static_cast<int>(i + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  if (n <= 0) {
    errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : ENOENT;
    return false;
  }
  // The plain form takes about MAX_PATH; beyond it only a whole path behind
  // \\?\, with backslashes, which the system takes as it stands.
  if (n < MAX_PATH - 12 || std::wcsncmp(out, L"\\\\?\\", 4) == 0) return true;
  static thread_local wchar_t full[WideNameRoom];
  // Behind the prefix the system no longer resolves relative names, "." and ".." or forward
  // slashes, so that is done here first.
  DWORD got = GetFullPathNameW(out, WideNameRoom - 8, full, nullptr);
  // A result at or above the buffer size is the room needed, not a length. The 8 covers the longer
  // prefix: seven characters and the NUL, less one backslash dropped.
  if (got == 0 || got >= WideNameRoom - 8 || got + 8 > room) {
    errno = ENAMETOOLONG;
    return false;
  }
  // A share such as \\server\share becomes \\?\UNC\server\share: one of its two leading
  // backslashes is skipped. A drive path C:\a becomes \\?\C:\a.
  bool unc = full[0] == L'\\' && full[1] == L'\\';
  const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  std::wcscpy(out, prefix);
  std::wcscat(out, unc ? full + 1 : full);
  return true;
}

// On failure `out` holds an empty string, provided it has room for one. Unpaired surrogates do not
// fail; they become replacement characters.
bool ToUtf8(const wchar_t* wide, char* out, std::size_t room) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, static_cast<int>(room), nullptr, nullptr);
  if (n > 0) return true;
  if (room > 0) out[0] = '\0';
  return false;
}

// Several codes share one errno, so a caller that must tell them apart looks at the system's code
// first, as WriteErrorOf does with sharing violations.
int ErrnoOfSystemError(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NO_MEDIA_IN_DRIVE:
      return ENODEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SUPPORTED:
      return EOPNOTSUPP;
    // Any other code, 0 included, still counts as a failure, so a caller that returns this value
    // never reports success by mistake.
    default:
      return EIO;
  }
}

int FailFromSystem() {
  errno = ErrnoOfSystemError(GetLastError());
  return -1;
}
