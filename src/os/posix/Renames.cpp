#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/posix/FileCalls.h"

int RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // A file system without the flag: a second link, then the first goes.
  if (link(from, to) == 0) {
    unlink(from);
    return 0;
  }
  if (errno != EMLINK && errno != EPERM && errno != ENOSYS) return -1;
  // Nor links: a look for the name, then the rename.
  struct stat st;
  if (lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from, to);
}
