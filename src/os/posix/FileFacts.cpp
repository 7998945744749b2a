/*
 * Answers questions about files, mostly from a fresh stat at the call, and keeps no state of its
 * own. Both identity functions go through FromStat, so a path and a standard stream that lead to
 * the same file give the same device and inode numbers.
 */
#include "os/FileFacts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
FileIdentity FromStat(const struct stat& st, int fd) {
  FileKind kind = S_ISREG(st.st_mode)    ? FileKind::Regular
                  : S_ISDIR(st.st_mode)  ? FileKind::Folder
                  : S_ISFIFO(st.st_mode) ? FileKind::Fifo
                  : S_ISCHR(st.st_mode)  ? FileKind::CharacterDevice
                  : S_ISBLK(st.st_mode)  ? FileKind::BlockDevice
                  : S_ISSOCK(st.st_mode) ? FileKind::Socket
                                         : FileKind::Other;
  // isatty needs an open descriptor, so an identity taken from a path (fd -1) says false even for
  // a terminal.
  bool terminal = S_ISCHR(st.st_mode) && fd >= 0 && isatty(fd);
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), kind, terminal};
}
}  // namespace

bool IdentityOfPath(const char* path, FileIdentity& id) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  id = FromStat(st, -1);
  return true;
}

bool IdentityOfStandardStream(int stream, FileIdentity& id) {
  int fd = stream == 0 ? STDIN_FILENO : STDOUT_FILENO;
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  id = FromStat(st, fd);
  return true;
}

bool IsSymbolicLink(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

unsigned NewFilePermissions() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

bool IsFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int StampOf(const char* path, FileStamp& stamp) {
  struct stat st;
  // Cleared before the stat, so a failure leaves an empty stamp and not an earlier one.
  stamp = {};
  if (stat(path, &st) != 0) return errno;
  stamp.Size = st.st_size;
  stamp.ChangedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // The change time too: a write that keeps the size and sets the time back.
  stamp.ChangedNs ^= static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.Inode = st.st_ino;
  stamp.Device = st.st_dev;
  stamp.Mode = st.st_mode & 07777;
  return 0;
}
