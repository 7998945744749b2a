// What the browser's C library lacks of the system calls the file and
// signal services use: its file systems keep no extended attributes, and say so as
// a Linux file system without them would; no signal ever overflows a stack
// there, so there is no alternate stack to run a handler on.
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

extern "C" {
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
}
