// File services on POSIX, with the failures of the operating system turned
// into the program's error numbers.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"
#include "platform/Console.h"
#include "runtime/Process.h"

long FileReadCalls = 0;
long FileWriteCalls = 0;

namespace {
constexpr int NameLimit = 79;  // only this much of a name reaches the system

// Copies the usable part of a name into a NUL-terminated buffer.
void NameToPath(std::string_view name, char (&path)[NameLimit + 1]) {
  std::size_t n = name.size() < NameLimit ? name.size() : NameLimit;
  std::memcpy(path, name.data(), n);
  path[n] = '\0';
}

// The directory part of a path ("." when it has none).
void DirectoryOf(const char* path, char (&dir)[PATH_MAX]) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::strcpy(dir, ".");
  } else if (slash == path) {
    std::strcpy(dir, "/");
  } else {
    std::size_t n = static_cast<std::size_t>(slash - path);
    if (n >= PATH_MAX) n = PATH_MAX - 1;
    std::memcpy(dir, path, n);
    dir[n] = '\0';
  }
}

bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// 2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 101 disk full, 150 write-protected, 152 drive not ready, 162 everything else.
int ErrorNumber(int err, const char* path) {
  switch (err) {
    case ENOENT: {
      if (!path) return 2;
      char dir[PATH_MAX];
      DirectoryOf(path, dir);
      return IsDirectory(dir) ? 2 : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case ENXIO:
    case ENODEV:
      return 152;
    default:
      return 162;
  }
}

// The one save that can be in progress.
struct SaveState {
  int Fd = -1;
  bool Direct = false;  // device, pipe or standard output: written in place
  char Target[PATH_MAX] = {};
  char Temp[PATH_MAX] = {};
};
SaveState Save;

void DropTemp() {
  if (Save.Fd >= 0 && !Save.Direct) close(Save.Fd);
  if (!Save.Direct && Save.Temp[0]) unlink(Save.Temp);
  Save.Fd = -1;
  Save.Temp[0] = '\0';
}

// A break during a save ends the program; the end hook drops the new file.
void BreakDuringSave() {
  if (BreakPending) CheckBreak();
}

// Follows a chain of symbolic links to the file it names, so that a save
// replaces that file and leaves the link in place.
bool ResolveLinks(const char* name, char (&out)[PATH_MAX]) {
  std::snprintf(out, PATH_MAX, "%s", name);
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      std::snprintf(out, PATH_MAX, "%s", link);
    } else {
      char dir[PATH_MAX], joined[PATH_MAX];
      DirectoryOf(out, dir);
      if (std::snprintf(joined, PATH_MAX, "%s/%s", dir, link) >= PATH_MAX) return false;
      std::memcpy(out, joined, PATH_MAX);
    }
  }
  errno = ELOOP;
  return false;
}
}  // namespace

int FileOpenRead(std::string_view name) {
  IoError = 0;
  if (name.empty()) return STDIN_FILENO;
  char path[NameLimit + 1];
  NameToPath(name, path);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) IoError = ErrorNumber(errno, path);
  return fd;
}

long FileRead(int handle, uint8_t* buffer, long size) {
  IoError = 0;
  ssize_t n;
  do {
    ++FileReadCalls;
    n = read(handle, buffer, static_cast<std::size_t>(size));
  } while (n < 0 && errno == EINTR && !BreakPending);
  if (BreakPending) CheckBreak();
  if (n < 0) {
    IoError = ErrorNumber(errno, nullptr);
    return 0;
  }
  return n;
}

void FileCloseRead(int handle) {
  IoError = 0;
  if (handle == STDIN_FILENO || handle < 0) return;
  if (close(handle) != 0 && errno != EINTR) IoError = ErrorNumber(errno, nullptr);
}

int FileCreateSave(std::string_view name) {
  IoError = 0;
  Save = SaveState{};
  if (name.empty()) {
    Save.Fd = STDOUT_FILENO;
    Save.Direct = true;
    return 0;
  }
  char path[NameLimit + 1];
  NameToPath(name, path);
  if (!ResolveLinks(path, Save.Target)) {
    IoError = ErrorNumber(errno, path);
    return -1;
  }
  struct stat st;
  mode_t mode;
  if (stat(Save.Target, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      IoError = 5;
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      int fd = open(Save.Target, O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) {
        IoError = ErrorNumber(errno, Save.Target);
        return -1;
      }
      Save.Fd = fd;
      Save.Direct = true;
      return 0;
    }
    // A file without any write permission is read-only, even to root.
    if ((st.st_mode & 0222) == 0 || access(Save.Target, W_OK) != 0) {
      IoError = (errno == EROFS) ? 150 : 5;
      return -1;
    }
    mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  } else {
    IoError = ErrorNumber(errno, Save.Target);
    return -1;
  }

  char dir[PATH_MAX];
  DirectoryOf(Save.Target, dir);
  const char* slash = std::strrchr(Save.Target, '/');
  const char* base = slash ? slash + 1 : Save.Target;
  if (std::snprintf(Save.Temp, PATH_MAX, "%s/.%s.XXXXXX", dir, base) >= PATH_MAX) {
    IoError = 3;
    return -1;
  }
  AtProgramEnd(DropTemp);
  int fd = mkostemp(Save.Temp, O_CLOEXEC);
  if (fd < 0) {
    IoError = ErrorNumber(errno, Save.Target);
    Save.Temp[0] = '\0';
    return -1;
  }
  Save.Fd = fd;
  if (fchmod(fd, mode) != 0) {
    IoError = ErrorNumber(errno, nullptr);
    DropTemp();
    return -1;
  }
  return 0;
}

void FileWriteSave(int, const uint8_t* data, long size) {
  IoError = 0;
  long done = 0;
  while (done < size) {
    ++FileWriteCalls;
    ssize_t n = write(Save.Fd, data + done, static_cast<std::size_t>(size - done));
    BreakDuringSave();
    if (n < 0) {
      if (errno == EINTR) continue;
      IoError = ErrorNumber(errno, nullptr);
      return;
    }
    done += n;
    // A disk file that takes fewer bytes than it was handed is full; a pipe
    // or a device may take a write in parts.
    if (done < size && (!Save.Direct || n == 0)) {
      IoError = 101;
      return;
    }
  }
}

void FileCommitSave(int) {
  IoError = 0;
  if (Save.Direct) {
    if (Save.Fd != STDOUT_FILENO && close(Save.Fd) != 0 && errno != EINTR)
      IoError = ErrorNumber(errno, nullptr);
    Save.Fd = -1;
    return;
  }
  if (fsync(Save.Fd) != 0) {
    IoError = ErrorNumber(errno, nullptr);
    DropTemp();
    return;
  }
  int fd = Save.Fd;
  Save.Fd = -1;
  if (close(fd) != 0 && errno != EINTR) {
    IoError = ErrorNumber(errno, nullptr);
    DropTemp();
    return;
  }
  BreakDuringSave();
  if (rename(Save.Temp, Save.Target) != 0) {
    IoError = ErrorNumber(errno, Save.Target);
    DropTemp();
    return;
  }
  Save.Temp[0] = '\0';
  // Make the rename itself durable; a failure here leaves a complete file.
  char dir[PATH_MAX];
  DirectoryOf(Save.Target, dir);
  int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

void ResetFiles() {
  Save = SaveState{};
  FileReadCalls = 0;
  FileWriteCalls = 0;
}

void FileAbortSave(int) {
  if (Save.Direct) {
    if (Save.Fd >= 0 && Save.Fd != STDOUT_FILENO) close(Save.Fd);
    Save.Fd = -1;
    return;
  }
  DropTemp();
}
