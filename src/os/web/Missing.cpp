// What the browser's C library lacks of the system calls the file and
// signal services use: its file systems keep no extended attributes, and say so as
// a Linux file system without them would; no signal ever overflows a stack
// there, so there is no alternate stack to run a handler on. A flush and a
// rename are done once the page's store has the folder as the program
// left it, and fail as a disk would when it has not.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

extern "C" {
int vurn_sync(int why);  // library.js: 0 kept, 1 the store is full, 2 refused, 3 read-only

ssize_t listxattr(const char*, char*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}

ssize_t getxattr(const char*, const char*, void*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}

int fsetxattr(int, const char*, const void*, std::size_t, int) {
  errno = ENOTSUP;
  return -1;
}

int fremovexattr(int, const char*) {
  errno = ENOTSUP;
  return -1;
}

int sigaltstack(const stack_t*, stack_t*) {
  errno = ENOSYS;
  return -1;
}

// Set while the keep and end hooks write their copies: the backend keeps
// the folder once after them and stops on what the store says.
bool WebFolderKeptAfter = false;

// The store's answer as the error a disk gives: full, failed, write-protected.
static int KeepFolderForSave() {
  static const int Errors[] = {0, ENOSPC, EIO, EROFS};
  if (WebFolderKeptAfter) return 0;
  int result = vurn_sync(1);
  if (result <= 0 || result > 3) return 0;
  errno = Errors[result];
  return -1;
}

int fsync(int) {
  return KeepFolderForSave();
}

int rename(const char* from, const char* to) {
  if (renameat(AT_FDCWD, from, AT_FDCWD, to) != 0) return -1;
  return KeepFolderForSave();
}
}
