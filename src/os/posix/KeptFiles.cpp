/*
 * Checks, reads and appends to files the program keeps, and judges where a new file may be put
 * beside another. Opens here refuse a symbolic link as the last part of the path, and the kind is
 * checked on the open descriptor, so the file checked is the one used.
 */
#include "os/KeptFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/FilePaths.h"
#include "os/Streams.h"

bool OwnPrivateFolder(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0) chmod(path, 0700);
  return true;
}

bool NameTaken(const char* path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  return lstat(path, &st) == 0;
}

int ReadWholeFile(const char* path, uint8_t* bytes, long limit, long& size) {
  size = 0;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // A socket opens with no file at all.
  if (fd < 0) return errno == ENXIO ? NotRegularFile : errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NotRegularFile;
  }
  // Reading goes on until the end of the file or `limit` bytes, so `bytes` must have room for
  // `limit`; a longer file gives only its beginning.
  for (ssize_t n; size < limit && (n = read(fd, bytes + size, limit - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size += n;
  }
  close(fd);
  return 0;
}

void RemoveFile(const char* path) {
  unlink(path);
}

SafeLook LookOfFile(const char* path) {
  SafeLook look;
  look.Mode = 0600;
  struct stat st;
  if (path[0] && stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    // Keeps only read and write bits: a file of mode 0755 gives 0644, and set-user-ID is dropped
    // too.
    look.Mode = st.st_mode & 0666;
    look.Uid = st.st_uid;
    look.Gid = st.st_gid;
    look.AttributesFrom = path;
  }
  return look;
}

int ClaimFile(const char* from, const char* to) {
  return rename(from, to) == 0 ? 0 : errno;
}

void AppendLine(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::size_t n = std::strlen(text);
    char line[PATH_MAX + 1];
    // The newline takes the place of the closing null, so a text of up to PATH_MAX - 1 bytes fits;
    // a longer one is not written at all.
    if (n < sizeof line - 1) {
      std::memcpy(line, text, n);
      line[n++] = '\n';
      // Text and newline are handed over together, so that with O_APPEND another process's line
      // does not fall between them.
      WriteAllBytes(fd, line, n);
    }
  }
  close(fd);
}

bool OrdinaryPlaceBeside(const char* path) {
  struct stat st;
  // A path that does not exist yet passes this test and is judged by its folder alone.
  if (stat(path, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)))
    return false;
  char folder[PATH_MAX];
  DirectoryOf(path, folder);
  struct stat in, root;
  if (stat(folder, &in) != 0 || stat("/", &root) != 0) return true;  // the write will say
  for (const char* system : {"/dev", "/proc", "/sys"}) {
    struct stat s;
    if (stat(system, &s) != 0) continue;
    // The folder itself, or any on its file system when that is not the root's.
    if (s.st_dev == in.st_dev && (s.st_ino == in.st_ino || s.st_dev != root.st_dev)) return false;
  }
  return true;
}
