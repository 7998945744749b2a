// File services on POSIX, with the failures of the operating system turned
// into the program's error numbers and their causes noted for the stop.
#include "platform/Files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"
#include "platform/TextScreen.h"
#include "runtime/Process.h"

long FileReadCalls = 0;
long FileWriteCalls = 0;

namespace {
constexpr int NameLimit = PATH_MAX - 1;       // the map layer decides how much of a name is used
constexpr int TempBaseLimit = NAME_MAX - 24;  // of a target's name in its new file's name
constexpr long SaveCopyLimit = 1 << 16;       // bytes of a save kept in memory (a map: < 2,700)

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

const char* BaseOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A pipe, a terminal or another device, where a read or write may wait.
bool MayWait(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode);
}

bool DescriptorMayWait(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && MayWait(st.st_mode);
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

// A failure of the system: its error number, and the file and reason for
// the stop's line on standard error. `path` resolves a missing file (2)
// from a missing folder (3).
void Fail(int err, const char* subject, const char* path) {
  IoError = ErrorNumber(err, path);
  NoteStopCause(subject, std::strerror(err));
}

// ---- Reading ----

struct ReadState {
  int Fd = -1;
  bool Waits = false;  // a pipe or a device: wait for input before each read
  char Name[NameLimit + 16] = {};
};
ReadState Reading;

// ---- Saving ----

enum class SaveKind : uint8_t {
  None,
  Stream,   // a device, a pipe or the standard output, written as it comes
  Replace,  // a new file, renamed over the target at the commit
  InPlace,  // the target itself, its earlier bytes kept to write back
};

// The one save that can be in progress.
struct SaveState {
  SaveKind Kind = SaveKind::None;
  int Fd = -1;
  bool Waits = false;     // Stream: wait for room before each write
  bool Unnamed = false;   // Replace: the new file has no name yet (O_TMPFILE)
  bool Existing = false;  // the target exists: keep its owner, group and mode
  mode_t Mode = 0;
  uid_t Uid = 0;
  gid_t Gid = 0;
  long Written = 0;                // bytes handed to the save so far
  bool CopyWhole = true;           // NewBytes holds all of them
  bool EarlierKnown = false;       // InPlace: EarlierBytes holds the file's start
  off_t EarlierSize = 0;           // InPlace: the file's size before the save
  long EarlierKept = 0;            // InPlace: how many of its bytes EarlierBytes holds
  long Touched = 0;                // InPlace: bytes from the start that may have changed
  char Name[NameLimit + 16] = {};  // for messages
  char Target[PATH_MAX] = {};
  char Temp[PATH_MAX] = {};  // the new file's name, while it has one
};
SaveState Save;
uint8_t NewBytes[SaveCopyLimit];
uint8_t EarlierBytes[SaveCopyLimit];

// Writes the earlier bytes back over what an unfinished in-place save
// changed, and the earlier size. Safe in a signal handler.
void RestoreEarlier() {
  if (!Save.EarlierKnown || Save.Fd < 0) return;
  long length = Save.Touched < Save.EarlierKept ? Save.Touched : Save.EarlierKept;
  for (long done = 0; done < length;) {
    ssize_t n = pwrite(Save.Fd, EarlierBytes + done, static_cast<std::size_t>(length - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  if (ftruncate(Save.Fd, Save.EarlierSize) == 0) fsync(Save.Fd);
}

// Undoes an unfinished save: a new file goes, a file written in place gets
// its earlier bytes back. Runs as an end hook, so safe in a signal handler.
void DropTemp() {
  switch (Save.Kind) {
    case SaveKind::Replace:
      if (Save.Fd >= 0) close(Save.Fd);
      if (Save.Temp[0]) unlink(Save.Temp);
      break;
    case SaveKind::InPlace:
      RestoreEarlier();
      close(Save.Fd);
      break;
    case SaveKind::Stream:
    case SaveKind::None:
      break;
  }
  Save.Kind = SaveKind::None;
  Save.Fd = -1;
  Save.Temp[0] = '\0';
}

// A break during a save ends the program; the end hook undoes the save.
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
      if (std::snprintf(joined, PATH_MAX, "%s/%s", dir, link) >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
      }
      std::memcpy(out, joined, PATH_MAX);
    }
  }
  errno = ELOOP;
  return false;
}

// Whether a file is mounted on its own (a bind mount), which no rename may
// replace.
bool IsMountPoint(const char* path, const struct stat& st) {
  char dir[PATH_MAX];
  DirectoryOf(path, dir);
  struct stat parent;
  if (stat(dir, &parent) == 0 && parent.st_dev != st.st_dev) return true;
#if defined(STATX_ATTR_MOUNT_ROOT)
  struct statx sx;
  if (statx(AT_FDCWD, path, 0, 0, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#endif
  return false;
}

// Failures by which a folder refuses a new file (no write permission, an
// immutable folder); the file itself may still be written in place.
bool RefusedByFolder(int err) {
  return err == EACCES || err == EPERM;
}

// A name for the new file beside the target: its own name shortened, so
// that a long target name still leaves room, and a unique end.
void TempName(char (&out)[PATH_MAX], const char* unique) {
  char dir[PATH_MAX];
  DirectoryOf(Save.Target, dir);
  // A target path near the system's limit leaves less room for the name.
  int room = PATH_MAX - 1 - static_cast<int>(std::strlen(dir) + std::strlen(unique)) - 3;
  int base = std::max(0, std::min(TempBaseLimit, room));
  int n = std::snprintf(out, PATH_MAX, "%s/.%.*s.%s", dir, base, BaseOf(Save.Target), unique);
  if (n < 0 || n >= PATH_MAX) out[0] = '\0';  // no room at all: no name, and no file
}

// Plain writes to a new file; false with errno set on a failure. A disk
// file that takes fewer bytes than it was handed is asked again, so that
// the system says why (disk full, file too large).
bool WriteAll(int fd, const uint8_t* data, long size, bool& cutShort) {
  long done = 0;
  while (done < size) {
    ++FileWriteCalls;
    ssize_t n = write(fd, data + done, static_cast<std::size_t>(size - done));
    BreakDuringSave();
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    if (n < size - done) cutShort = true;
    done += n;
  }
  return true;
}

// A failed write: 101 when the disk took fewer bytes than it was handed.
void FailWrite(int err, bool cutShort) {
  Fail(err, Save.Name, nullptr);
  if (cutShort) IoError = 101;
}

// The target written in place: opened, and its start kept in memory.
bool BeginInPlace() {
  int fd = open(Save.Target, O_RDWR | O_CLOEXEC);
  bool readable = fd >= 0;
  // A file that may be written but not read is written without a copy.
  if (fd < 0 && errno == EACCES) fd = open(Save.Target, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(errno, Save.Name, Save.Target);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    Fail(errno, Save.Name, nullptr);
    close(fd);
    return false;
  }
  Save.Kind = SaveKind::InPlace;
  Save.Fd = fd;
  Save.EarlierSize = st.st_size;
  Save.EarlierKept = 0;
  Save.Touched = 0;
  Save.EarlierKnown = false;
  AtProgramEnd(DropTemp);
  if (readable) {
    long want = st.st_size < SaveCopyLimit ? static_cast<long>(st.st_size) : SaveCopyLimit;
    while (Save.EarlierKept < want) {
      ssize_t n = pread(fd, EarlierBytes + Save.EarlierKept,
                        static_cast<std::size_t>(want - Save.EarlierKept), Save.EarlierKept);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Fail(errno, Save.Name, nullptr);
        DropTemp();
        return false;
      }
      if (n == 0) break;
      Save.EarlierKept += n;
    }
    Save.EarlierKnown = true;
  }
  return true;
}

// Bytes written in place at `offset`; on a failure the earlier bytes go back.
bool PutInPlace(const uint8_t* data, long size, long offset) {
  if (offset + size > SaveCopyLimit) {  // beyond what could be written back
    Fail(EFBIG, Save.Name, nullptr);
    DropTemp();
    return false;
  }
  bool cutShort = false;
  long done = 0;
  while (done < size) {
    ++FileWriteCalls;
    Save.Touched = offset + size;
    ssize_t n = pwrite(Save.Fd, data + done, static_cast<std::size_t>(size - done), offset + done);
    BreakDuringSave();
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FailWrite(n == 0 ? ENOSPC : errno, cutShort);
      DropTemp();
      return false;
    }
    if (n < size - done) cutShort = true;
    done += n;
  }
  return true;
}

// The end of an in-place save: the file cut to the new length and flushed.
void CommitInPlace() {
  if ((Save.EarlierSize > Save.Written && ftruncate(Save.Fd, Save.Written) != 0) ||
      fsync(Save.Fd) != 0) {
    Fail(errno, Save.Name, nullptr);
    DropTemp();
    return;
  }
  int fd = Save.Fd;
  Save.Kind = SaveKind::None;
  Save.Fd = -1;
  if (close(fd) != 0 && errno != EINTR) Fail(errno, Save.Name, nullptr);
}

// A save whose new file could not take the target's place: the bytes kept
// in memory are written in place.
void SaveInPlaceInstead() {
  if (!Save.CopyWhole) {
    Fail(EFBIG, Save.Name, nullptr);
    return;
  }
  if (!BeginInPlace() || !PutInPlace(NewBytes, Save.Written, 0)) return;
  CommitInPlace();
}

// Whether an unnamed file can be given a name later through /proc.
bool CanLinkUnnamed() {
  return access("/proc/self/fd", X_OK) == 0;
}

// The new file beside the target, with the target's owner, group and mode.
// Returns false when the folder or the owner forces an in-place save
// (`inPlace` set) or on a failure (IoError set).
bool OpenNewFile(bool& inPlace) {
  inPlace = false;
  char dir[PATH_MAX];
  DirectoryOf(Save.Target, dir);
  AtProgramEnd(DropTemp);
  int fd = -1;
  int err = 0;
#ifdef O_TMPFILE
  if (CanLinkUnnamed()) {
    fd = open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) Save.Unnamed = true;
    err = errno;
  }
  // File systems without unnamed files refuse them in their own ways.
  if (fd < 0 && err != 0 && err != EOPNOTSUPP && err != EISDIR && err != EINVAL && err != ENOENT) {
    inPlace = Save.Existing && RefusedByFolder(err);
    if (!inPlace) Fail(err, Save.Name, Save.Target);
    return false;
  }
#endif
  if (fd < 0) {
    TempName(Save.Temp, "XXXXXX");
    Save.Kind = SaveKind::Replace;  // from here the end hook removes the name
    fd = mkostemp(Save.Temp, O_CLOEXEC);
    if (fd < 0) {
      err = errno;
      Save.Kind = SaveKind::None;
      Save.Temp[0] = '\0';
      inPlace = Save.Existing && RefusedByFolder(err);
      if (!inPlace) Fail(err, Save.Name, Save.Target);
      return false;
    }
  }
  Save.Kind = SaveKind::Replace;
  Save.Fd = fd;
  struct stat st;
  if (Save.Existing && fstat(fd, &st) == 0 && (st.st_uid != Save.Uid || st.st_gid != Save.Gid) &&
      fchown(fd, Save.Uid, Save.Gid) != 0) {
    DropTemp();  // a rename would hand the file to someone else
    inPlace = true;
    return false;
  }
  if (fchmod(fd, Save.Mode) != 0) {
    err = errno;
    DropTemp();
    inPlace = Save.Existing;
    if (!inPlace) Fail(err, Save.Name, nullptr);
    return false;
  }
  return true;
}

// Gives the unnamed new file a name beside the target, for the rename.
bool LinkUnnamed() {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", Save.Fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[32];
    std::snprintf(unique, sizeof unique, "%ld-%d", static_cast<long>(getpid()), attempt);
    TempName(Save.Temp, unique);
    if (linkat(AT_FDCWD, proc, AT_FDCWD, Save.Temp, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  Save.Temp[0] = '\0';
  return false;
}

// Opens a device or a FIFO to be written directly. A FIFO without a reader
// is waited for, with the window alive.
int OpenStream(const struct stat& st) {
  bool fifo = S_ISFIFO(st.st_mode);
  int flags = O_WRONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : O_TRUNC);
  for (;;) {
    int fd = open(Save.Target, flags);
    if (fd >= 0) {
      Save.Kind = SaveKind::Stream;
      Save.Fd = fd;
      Save.Waits = MayWait(st.st_mode);
      return 0;
    }
    int err = errno;
    BreakDuringSave();
    if (err == EINTR) continue;
    if (fifo && err == ENXIO) {  // no reader yet
      BackendWaitForDescriptor(-1, 0);
      BreakDuringSave();
      continue;
    }
    Fail(err, Save.Name, Save.Target);
    return -1;
  }
}

void WriteStream(const uint8_t* data, long size) {
  long done = 0;
  while (done < size) {
    if (Save.Waits) {
      BackendWaitForDescriptor(Save.Fd, POLLOUT);
      BreakDuringSave();
    }
    ++FileWriteCalls;
    ssize_t n = write(Save.Fd, data + done, static_cast<std::size_t>(size - done));
    BreakDuringSave();
    if (n < 0) {
      if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && Save.Waits)) continue;
      Fail(errno, Save.Name, nullptr);
      return;
    }
    if (n == 0) {
      Fail(ENOSPC, Save.Name, nullptr);
      IoError = 101;
      return;
    }
    done += n;  // a pipe or a device may take a write in parts
  }
}

void CommitReplace() {
  if (fsync(Save.Fd) != 0) {
    Fail(errno, Save.Name, nullptr);
    DropTemp();
    return;
  }
  if (Save.Unnamed && !LinkUnnamed()) {
    Fail(errno, Save.Name, Save.Target);
    DropTemp();
    return;
  }
  int fd = Save.Fd;
  Save.Fd = -1;
  if (close(fd) != 0 && errno != EINTR) {
    Fail(errno, Save.Name, nullptr);
    DropTemp();
    return;
  }
  BreakDuringSave();
  if (rename(Save.Temp, Save.Target) != 0) {
    int err = errno;
    DropTemp();
    // A mount point (EBUSY) or a sticky folder of someone else (EPERM)
    // keeps its file where it is: the file is written in place.
    if (Save.Existing && (err == EBUSY || RefusedByFolder(err))) {
      SaveInPlaceInstead();
      return;
    }
    Fail(err, Save.Name, Save.Target);
    return;
  }
  Save.Kind = SaveKind::None;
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

// ---- Signal-safe text for FileWriteCopy ----

bool Append(char (&out)[PATH_MAX], std::size_t& length, const char* text) {
  for (; *text; ++text) {
    if (length + 1 >= PATH_MAX) return false;
    out[length++] = *text;
  }
  out[length] = '\0';
  return true;
}

bool AppendNumber(char (&out)[PATH_MAX], std::size_t& length, long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 23);
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = '\0';
  return Append(out, length, text);
}

// The system's reason for an error number without the locale machinery of
// strerror, which a signal handler must not enter.
const char* ReasonText(int err) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* text = strerrordesc_np(err);
  if (text) return text;
#else
  (void)err;
#endif
  return "the system refused";
}
}  // namespace

int FileOpenRead(std::string_view name) {
  IoError = 0;
  Reading = ReadState{};
  if (name.empty()) {
    std::strcpy(Reading.Name, "standard input");
    Reading.Fd = STDIN_FILENO;
    Reading.Waits = DescriptorMayWait(STDIN_FILENO);
    return STDIN_FILENO;
  }
  char path[NameLimit + 1];
  NameToPath(name, path);
  std::strcpy(Reading.Name, path);
  // Not blocking, so that a FIFO without a writer is waited for with the
  // window alive (at the first read) rather than inside the open.
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR && !BreakPending);
  if (BreakPending) CheckBreak();
  if (fd < 0) {
    Fail(errno, path, path);
    return -1;
  }
  Reading.Fd = fd;
  Reading.Waits = DescriptorMayWait(fd);
  return fd;
}

long FileRead(int handle, uint8_t* buffer, long size) {
  IoError = 0;
  for (;;) {
    if (Reading.Waits) {
      BackendWaitForDescriptor(handle, POLLIN);
      if (BreakPending) CheckBreak();
    }
    ++FileReadCalls;
    ssize_t n = read(handle, buffer, static_cast<std::size_t>(size));
    if (BreakPending) CheckBreak();
    if (n >= 0) return n;
    if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && Reading.Waits)) continue;
    Fail(errno, Reading.Name, nullptr);
    return 0;
  }
}

void FileCloseRead(int handle) {
  IoError = 0;
  if (handle == STDIN_FILENO || handle < 0) return;
  if (close(handle) != 0 && errno != EINTR) Fail(errno, Reading.Name, nullptr);
  Reading = ReadState{};
}

int FileCreateSave(std::string_view name) {
  IoError = 0;
  DropTemp();
  Save = SaveState{};
  if (name.empty()) {
    std::strcpy(Save.Name, "standard output");
    Save.Kind = SaveKind::Stream;
    Save.Fd = STDOUT_FILENO;
    Save.Waits = DescriptorMayWait(STDOUT_FILENO);
    return 0;
  }
  char path[NameLimit + 1];
  NameToPath(name, path);
  std::strcpy(Save.Name, path);
  if (!ResolveLinks(path, Save.Target)) {
    Fail(errno, path, path);
    return -1;
  }
  struct stat st;
  if (stat(Save.Target, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      Fail(EISDIR, path, nullptr);
      return -1;
    }
    if (!S_ISREG(st.st_mode)) return OpenStream(st);
    // A file without any write permission is read-only, even to root.
    int refused = (st.st_mode & 0222) == 0 ? EACCES : (access(Save.Target, W_OK) != 0 ? errno : 0);
    if (refused != 0) {
      Fail(refused, path, nullptr);
      if (refused != EROFS) IoError = 5;
      if ((st.st_mode & 0222) == 0) NoteStopCause(path, "the file is read-only");
      return -1;
    }
    Save.Existing = true;
    Save.Mode = st.st_mode & 07777;
    Save.Uid = st.st_uid;
    Save.Gid = st.st_gid;
    // Another name of the same file, or a file mounted on its own: a rename
    // would part the names, or is refused.
    if (st.st_nlink > 1 || IsMountPoint(Save.Target, st)) return BeginInPlace() ? 0 : -1;
  } else if (errno == ENOENT) {
    mode_t mask = umask(0);
    umask(mask);
    Save.Mode = 0666 & ~mask;
  } else {
    Fail(errno, path, Save.Target);
    return -1;
  }
  bool inPlace;
  if (OpenNewFile(inPlace)) return 0;
  if (inPlace) return BeginInPlace() ? 0 : -1;
  return -1;
}

void FileWriteSave(int, const uint8_t* data, long size) {
  IoError = 0;
  if (Save.Written + size <= SaveCopyLimit)
    std::memcpy(NewBytes + Save.Written, data, static_cast<std::size_t>(size));
  else
    Save.CopyWhole = false;
  switch (Save.Kind) {
    case SaveKind::Stream:
      WriteStream(data, size);
      break;
    case SaveKind::Replace: {
      bool cutShort = false;
      if (!WriteAll(Save.Fd, data, size, cutShort)) {
        FailWrite(errno, cutShort);  // the end hook drops the new file
        return;
      }
      break;
    }
    case SaveKind::InPlace:
      if (!PutInPlace(data, size, Save.Written)) return;
      break;
    case SaveKind::None:
      Fail(EBADF, Save.Name, nullptr);
      return;
  }
  Save.Written += size;
}

void FileCommitSave(int) {
  IoError = 0;
  switch (Save.Kind) {
    case SaveKind::Stream:
      if (Save.Fd != STDOUT_FILENO && close(Save.Fd) != 0 && errno != EINTR)
        Fail(errno, Save.Name, nullptr);
      Save.Kind = SaveKind::None;
      Save.Fd = -1;
      return;
    case SaveKind::Replace:
      CommitReplace();
      return;
    case SaveKind::InPlace:
      CommitInPlace();
      return;
    case SaveKind::None:
      Fail(EBADF, Save.Name, nullptr);
      return;
  }
}

void FileAbortSave(int) {
  if (Save.Kind == SaveKind::Stream) {
    if (Save.Fd >= 0 && Save.Fd != STDOUT_FILENO) close(Save.Fd);
    Save.Kind = SaveKind::None;
    Save.Fd = -1;
    return;
  }
  DropTemp();
}

const char* FileWriteCopy(const char* path, const uint8_t* data, long size) {
  char dir[PATH_MAX];
  DirectoryOf(path, dir);
  char temp[PATH_MAX];
  std::size_t length = 0;
  if (!Append(temp, length, path) || !Append(temp, length, ".new-") ||
      !AppendNumber(temp, length, static_cast<long>(getpid())))
    return ReasonText(ENAMETOOLONG);
  int fd = -1;
  bool unnamed = false;
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) == 0) {
    fd = open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed = fd >= 0;
  }
#endif
  if (fd < 0) {
    fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && unlink(temp) == 0)  // left by a killed run
      fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return ReasonText(errno);
  }
  bool named = !unnamed;
  int err = 0;
  for (long done = 0; done < size && err == 0;) {
    ssize_t n = write(fd, data + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n == 0) err = ENOSPC;
    if (n > 0) done += n;
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (err == 0 && unnamed) {
    char proc[PATH_MAX];
    std::size_t at = 0;
    Append(proc, at, "/proc/self/fd/");
    AppendNumber(proc, at, fd);
    unlink(temp);  // left by a killed run
    if (linkat(AT_FDCWD, proc, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) == 0)
      named = true;
    else
      err = errno;
  }
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && rename(temp, path) != 0) err = errno;
  if (err != 0) {
    if (named) unlink(temp);
    return ReasonText(err);
  }
  int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return nullptr;
}

void ResetFiles() {
  Save = SaveState{};
  Reading = ReadState{};
  FileReadCalls = 0;
  FileWriteCalls = 0;
}
