// SPDX-License-Identifier: MIT
// The counted calls of the file steps on this system: the calls of
// bridge/Bridge.h (UTF-16 names, binary mode), and a rename that refuses
// to replace, which the system has of its own.
#include "os/FileCalls.h"

#include <windows.h>

#include <cerrno>

#include "Calls.h"
#include "Wide.h"

namespace {
struct CallCounter {
  long Made;
  long FailAt;  // 0: none fails
  int Error;
  bool NoUnnamed;
};
CallCounter Calls = {};

// Counts a call; true when this one is to fail (errno set).
bool Fails() {
  if (++Calls.Made != Calls.FailAt) return false;
  errno = Calls.Error;
  return true;
}
}  // namespace

void FailFileCallAt(long n, int err) {
  bool noUnnamed = Calls.NoUnnamed;
  Calls = {};
  Calls.NoUnnamed = noUnnamed;
  Calls.FailAt = n;
  Calls.Error = err;
}

long FileCallsMade() {
  return Calls.Made;
}

void ResetFileCalls() {
  Calls = {};
}

// Files here always have a name from the start.
void FileCallsWithoutUnnamedFiles(bool without) {
  Calls.NoUnnamed = without;
}

int CallOpen(const char* path, int flags, mode_t mode) {
  return Fails() ? -1 : open(path, flags | O_BINARY, static_cast<int>(mode));
}
ssize_t CallRead(int fd, void* buffer, size_t size) {
  return Fails() ? -1 : _read(fd, buffer, static_cast<unsigned>(size));
}
ssize_t CallWrite(int fd, const void* data, size_t size) {
  return Fails() ? -1 : _write(fd, data, static_cast<unsigned>(size));
}
ssize_t CallPread(int fd, void* buffer, size_t size, off_t offset) {
  return Fails() ? -1 : pread(fd, buffer, size, offset);
}
ssize_t CallPwrite(int fd, const void* data, size_t size, off_t offset) {
  return Fails() ? -1 : pwrite(fd, data, size, offset);
}
int CallFsync(int fd) {
  return Fails() ? -1 : fsync(fd);
}
int CallClose(int fd) {
  if (Fails()) {  // the descriptor goes all the same, as a failed close leaves it
    int err = errno;
    _close(fd);
    errno = err;
    return -1;
  }
  return _close(fd);
}
int CallIsRegular(int fd) {
  if (Fails()) return errno;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  if (GetFileType(h) != FILE_TYPE_DISK) return EINVAL;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return ErrnoOfSystemError(GetLastError());
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EINVAL : 0;
}
int CallFstat(int fd, struct stat* st) {
  return Fails() ? -1 : fstat(fd, st);
}
int CallStat(const char* path, struct stat* st) {
  return Fails() ? -1 : stat(path, st);
}
int CallLstat(const char* path, struct stat* st) {
  return Fails() ? -1 : lstat(path, st);
}
ssize_t CallReadlink(const char* path, char* buffer, size_t size) {
  return Fails() ? -1 : readlink(path, buffer, size);
}
int CallAccess(const char* path, int how) {
  return Fails() ? -1 : access(path, how);
}
int CallFchown(int fd, uid_t uid, gid_t gid) {
  return Fails() ? -1 : fchown(fd, uid, gid);
}
int CallFchmod(int fd, mode_t mode) {
  return Fails() ? -1 : fchmod(fd, mode);
}
int CallFtruncate(int fd, off_t length) {
  return Fails() ? -1 : ftruncate(fd, length);
}
int CallLinkat(const char* from, const char* to, int flags) {
  return Fails() ? -1 : linkat(AT_FDCWD, from, AT_FDCWD, to, flags);
}
// Over an existing file through ReplaceFileW, which keeps the replaced
// file's attributes, ACL and streams; else a move that is on the disk
// before it returns.
int CallRename(const char* from, const char* to) {
  if (Fails()) return -1;
  static thread_local wchar_t a[WideNameRoom], b[WideNameRoom];
  if (!ToWideName(from, a) || !ToWideName(to, b)) return -1;
  if (GetFileAttributesW(b) != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileW(b, a, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                     nullptr, nullptr))
      return 0;
    DWORD why = GetLastError();
    // The file systems without ReplaceFileW's steps take a plain move.
    if (why != ERROR_INVALID_PARAMETER && why != ERROR_NOT_SUPPORTED &&
        why != ERROR_INVALID_FUNCTION) {
      errno = ErrnoOfSystemError(why);
      return -1;
    }
  }
  return MoveFileExW(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0
                                                                               : FailFromSystem();
}
int CallRenameNoReplace(const char* from, const char* to) {
  if (Fails()) return -1;
  static thread_local wchar_t a[WideNameRoom], b[WideNameRoom];
  if (!ToWideName(from, a) || !ToWideName(to, b)) return -1;
  return MoveFileExW(a, b, MOVEFILE_WRITE_THROUGH) ? 0 : FailFromSystem();
}
// Extended attributes: the system's streams and ACLs go with the file
// itself (ReplaceFileW keeps them), so there are none to copy by name.
ssize_t CallListxattr(const char*, char*, size_t) {
  return Fails() ? -1 : 0;
}
ssize_t CallGetxattr(const char*, const char*, void*, size_t) {
  if (Fails()) return -1;
  errno = ENODATA;
  return -1;
}
int CallFsetxattr(int, const char*, const void*, size_t) {
  if (Fails()) return -1;
  errno = EOPNOTSUPP;
  return -1;
}
int CallFremovexattr(int, const char*) {
  if (Fails()) return -1;
  errno = EOPNOTSUPP;
  return -1;
}
