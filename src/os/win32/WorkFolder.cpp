// SPDX-License-Identifier: MIT
// The folder the program works in, on this system. Its level folder lies
// below the user's profile, whose access is the user's alone already.
#include "os/WorkFolder.h"

#include <windows.h>

#include <cerrno>

#include "Calls.h"
#include "Wide.h"

// The result is the error itself, 0 for success, not -1 with errno set.
int EnterFolder(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  return SetCurrentDirectoryW(wide) ? 0 : ErrnoOfSystemError(GetLastError());
}

// Looks at the current folder, so EnterFolder has to come first; it changes no access rights.
int KeepFolderOwn() {
  DWORD attributes = GetFileAttributesW(L".");
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOfSystemError(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

// Judges the name itself without following a link. othersLink may be null and is only ever set to
// false here.
NameKind LookAtName(const char* path, bool* othersLink) {
  if (othersLink) *othersLink = false;
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno == ENOENT ? NameKind::Nothing : NameKind::Other;
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD why = GetLastError();
    // Only a name known to be absent is Nothing; one that cannot be examined, for lack of access
    // say, is Other, so it is not taken for free.
    return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? NameKind::Nothing
                                                                      : NameKind::Other;
  }
  // Tested before the folder bit, because a junction or a link to a folder carries both.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::Other : NameKind::File;
}

bool IsRegularFile(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return false;
  // Access 0 asks for the file's facts alone, not its contents. The backup flag lets a folder be
  // opened too, and a link is followed to its target, unlike in LookAtName.
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool regular = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                 !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  return regular;
}

// Returns the bytes read or a negated errno. A longer file is cut at limit without a sign, and no
// NUL is added.
long ReadSmallFile(const char* path, uint8_t* buffer, long limit) {
  int fd = CallOpen(path, O_RDONLY);
  if (fd < 0) return -errno;
  int err = CallIsRegular(fd);
  if (err != 0) {  // a device put there is not read
    _close(fd);
    return -err;
  }
  long size = 0;
  while (size < limit) {
    long n = CallRead(fd, buffer + size, static_cast<size_t>(limit - size));
    if (n < 0) {
      // Kept before _close, which may change errno.
      err = errno;
      _close(fd);
      return -err;
    }
    if (n == 0) break;
    size += n;
  }
  if (CallClose(fd) != 0) return -errno;
  return size;
}
