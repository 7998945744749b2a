// SPDX-License-Identifier: MIT
// The files of the recovery copies on this system. The state folder lies
// below the user's profile (%LOCALAPPDATA%), whose access is the user's
// alone; a copy takes the look of the file it keeps.
#include "os/KeptFiles.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "Wide.h"
#include "os/Folders.h"

// The folders below the user's profile are the user's alone already; a
// file, or a link put in a folder's place, is no place for copies.
bool OwnPrivateFolder(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool NameTaken(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  return ToWideName(path, wide) && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

int ReadWholeFile(const char* path, uint8_t* bytes, long limit, long& size) {
  size = 0;
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ErrnoOfSystemError(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    return NotRegularFile;
  }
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

int ClaimFile(const char* from, const char* to) {
  static thread_local wchar_t a[WideNameRoom], b[WideNameRoom];
  if (!ToWideName(from, a) || !ToWideName(to, b)) return errno;
  return MoveFileExW(a, b, MOVEFILE_REPLACE_EXISTING) ? 0 : ErrnoOfSystemError(GetLastError());
}

void AppendLine(const char* path, const char* text) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return;
  HANDLE h = CreateFileW(wide, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  if (GetFileType(h) == FILE_TYPE_DISK) {
    std::size_t n = std::strlen(text);
    char line[PATH_MAX + 2];
    if (n < sizeof line - 2) {
      std::memcpy(line, text, n);
      line[n++] = '\n';
      DWORD done = 0;
      WriteFile(h, line, static_cast<DWORD>(n), &done, nullptr);
    }
  }
  CloseHandle(h);
}

// A device's name (NUL, CON, COM1) is no place beside which to put a copy.
bool OrdinaryPlaceBeside(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return true;  // the write will say
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return disk;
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
