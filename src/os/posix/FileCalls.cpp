/*
 * Passes file system calls through to the system, so that a chosen one can be made to fail
 * instead. Each wrapper first asks Fails, which counts the call in the shared Calls record; at the
 * chosen count the wrapper returns -1 with the set errno and, CallClose apart, never reaches the
 * system. Setting a failure restarts the count, so it is set just before the steps it is to hit.
 */
#include "os/posix/FileCalls.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
  // The first call counts as 1, so a FailAt of 0 matches none. Only the exact count matches: with
  // FailAt 3, calls 1 and 2 go through, the third fails and the fourth goes through again.
  if (++Calls.Made != Calls.FailAt) return false;
  errno = Calls.Error;
  return true;
}
}  // namespace

void FailFileCallAt(long n, int err) {
  // Kept across the clearing, so that a failure and the switch for unnamed files can be set in
  // either order; ResetFileCalls clears both.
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

void FileCallsWithoutUnnamedFiles(bool without) {
  Calls.NoUnnamed = without;
}

int CallOpen(const char* path, int flags, mode_t mode) {
  if (Fails()) return -1;
#ifdef O_TMPFILE
  // On Linux O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared: a test for any
  // one of them would refuse a plain folder open too.
  if (Calls.NoUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
#endif
  return open(path, flags, mode);
}
ssize_t CallRead(int fd, void* buffer, size_t size) {
  return Fails() ? -1 : read(fd, buffer, size);
}
ssize_t CallWrite(int fd, const void* data, size_t size) {
  return Fails() ? -1 : write(fd, data, size);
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
    close(fd);
    errno = err;
    return -1;
  }
  return close(fd);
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
int CallRename(const char* from, const char* to) {
  return Fails() ? -1 : rename(from, to);
}
int CallRenameNoReplace(const char* from, const char* to) {
  return Fails() ? -1 : RenameNoReplace(from, to);
}
ssize_t CallListxattr(const char* path, char* list, size_t size) {
  return Fails() ? -1 : listxattr(path, list, size);
}
ssize_t CallGetxattr(const char* path, const char* name, void* value, size_t size) {
  return Fails() ? -1 : getxattr(path, name, value, size);
}
int CallFsetxattr(int fd, const char* name, const void* value, size_t size) {
  return Fails() ? -1 : fsetxattr(fd, name, value, size, 0);
}
int CallFremovexattr(int fd, const char* name) {
  return Fails() ? -1 : fremovexattr(fd, name);
}
