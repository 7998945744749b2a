/*
 * Enters a folder and looks at names and small files, answering with errno values, a kind or a
 * byte count. KeepFolderOwn judges the current folder, which is the one EnterFolder last entered.
 * The functions share no other state.
 */
#include "os/WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/FileCalls.h"

int EnterFolder(const char* path) {
  return chdir(path) == 0 ? 0 : errno;
}

int KeepFolderOwn() {
  struct stat st;
  if (stat(".", &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != geteuid()) return EPERM;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return 0;
  // Only the group and other write bits go: 0775 becomes 0755, and the sticky and set-id bits
  // stay.
  if (chmod(".", st.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) == 0) return 0;
  return errno == EROFS ? 0 : errno;  // no one writes there then
}

NameKind LookAtName(const char* path, bool* othersLink) {
  struct stat st;
  if (othersLink) *othersLink = false;
  if (lstat(path, &st) != 0) return errno == ENOENT ? NameKind::Nothing : NameKind::Other;
  if (S_ISLNK(st.st_mode)) {
    // lstat looked at the link itself, so this is the link's owner, not its target's.
    if (othersLink) *othersLink = st.st_uid != geteuid();
    return NameKind::Link;
  }
  return S_ISREG(st.st_mode) ? NameKind::File : NameKind::Other;
}

bool IsRegularFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Returns the bytes read or a negated errno. A longer file is cut at the limit without notice, so
// a result equal to the limit may mean more remains.
long ReadSmallFile(const char* path, uint8_t* buffer, long limit) {
  int fd = CallOpen(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -errno;
  struct stat st;
  int err = CallFstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (err != 0) {  // a FIFO or a device put there is not read
    close(fd);
    return -err;
  }
  long size = 0;
  while (size < limit) {
    ssize_t n = CallRead(fd, buffer + size, static_cast<size_t>(limit - size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      close(fd);
      return -err;
    }
    if (n == 0) break;
    size += n;
  }
  if (CallClose(fd) != 0) return -errno;
  return size;
}
