// SPDX-License-Identifier: MIT
// The files of the recovery copies on this system. The state folder lies
// below the user's profile (%LOCALAPPDATA%), whose access is the user's
// alone; a copy takes the look of the file it keeps. The folder's listing
// is in FolderListing.cpp.
#include "os/KeptFiles.h"

#include <windows.h>

#include <cerrno>

#include "Wide.h"
#include "os/Folders.h"

int MakePrivateFolder(char (&path)[PATH_MAX]) {
  int err = MakeFolders(path, FolderAccess::Private);
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  DWORD attributes = GetFileAttributesW(wide);
  // A file, or a link put in the folder's place, is no place for copies.
  if (err != 0 && attributes != INVALID_FILE_ATTRIBUTES) return NotOwnFolder;
  if (err != 0) return err;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return NotOwnFolder;
  return 0;
}

int ReadWholeFile(const char* path, uint8_t* bytes, long limit, long& size) {
  size = 0;
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ErrnoOfSystemError(GetLastError());
  DWORD n = 0;
  while (size < limit && ReadFile(h, bytes + size, static_cast<DWORD>(limit - size), &n, nullptr) &&
         n > 0)
    size += static_cast<long>(n);
  CloseHandle(h);
  return 0;
}

void RemoveFile(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (ToWideName(path, wide)) DeleteFileW(wide);
}

SafeLook LookOfFile(const char* path) {
  SafeLook look;
  look.Mode = 0600;
  static thread_local wchar_t wide[WideNameRoom];
  if (!path[0] || !ToWideName(path, wide)) return look;
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return look;
  // The one permission this system's files carry themselves: read-only.
  look.Mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  look.AttributesFrom = path;
  return look;
}
