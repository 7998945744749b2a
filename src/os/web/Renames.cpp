#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "os/posix/FileCalls.h"

// The browser's file systems have neither an exclusive rename nor hard
// links, and the program is their only writer: a look for the name, then
// the rename.
int RenameNoReplace(const char* from, const char* to) {
  struct stat st;
  if (lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from, to);
}
