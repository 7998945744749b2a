/*
 * Lists, stamps and reads files through the system's calls, handing back 0 or the errno of the
 * call that failed. Listing and reading both empty the caller's container first, but a failed
 * listing keeps the names found so far while a failed read leaves no bytes.
 */
#include "os/FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/FileCalls.h"

int ListRegularFiles(const char* folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(folder);
  if (!dir) return errno;
  int fd = dirfd(dir);
  // readdir returns null both at the end and on failure, so errno is cleared before each call and
  // tells the two apart after the loop.
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    struct stat st;
    // The flag 0 follows symbolic links, so a link to a regular file is listed and a dangling one
    // is left out.
    if (name != "." && name != ".." && fstatat(fd, entry->d_name, &st, 0) == 0 &&
        S_ISREG(st.st_mode))
      names.push_back(std::move(name));
    errno = 0;
  }
  int err = errno;
  closedir(dir);
  return err;
}

bool IsFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int StampOf(const char* path, FileStamp& stamp) {
  struct stat st;
  stamp = {};
  if (stat(path, &st) != 0) return errno;
  stamp.Size = st.st_size;
  stamp.ChangedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // The change time too: a write that keeps the size and the time set back.
  stamp.ChangedNs ^= static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.Inode = st.st_ino;
  stamp.Device = st.st_dev;
  stamp.Mode = st.st_mode & 07777;
  return 0;
}

int ReadSmallFile(const char* path, std::vector<uint8_t>& bytes, long limit) {
  bytes.clear();
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the check of its
  // kind.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EISDIR : 0;
  uint8_t buffer[4096];
  while (!err) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    // A file of exactly `limit` bytes is still accepted; one byte more ends the read with EFBIG.
    if (static_cast<long>(bytes.size()) + n > limit)
      err = EFBIG;
    else
      bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(fd);
  if (err) bytes.clear();
  return err;
}

int RenameWithoutReplacing(const char* from, const char* to) {
  return CallRenameNoReplace(from, to) == 0 ? 0 : errno;
}
