#include "os/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/FilePaths.h"
#include "os/posix/FileCalls.h"
#include "runtime/BoundedText.h"

namespace {
constexpr std::size_t TempBaseLimit = NAME_MAX - 32;  // of the target's name in the new file's
constexpr int NameTries = 100;
constexpr std::size_t AttributeRoom = 8192;  // a list of names, or one value
constexpr char AccessAcl[] = "system.posix_acl_access";

// ".<name>.<pid>-<n>" beside the target: hidden, and the target's own
// name shortened so that a long one still leaves room.
bool TempName(const SafeWrite& w, int attempt, char (&out)[PATH_MAX]) {
  char dir[PATH_MAX];
  DirectoryOf(w.Path, dir);
  std::string_view base = BaseOf(w.Path);
  BoundedText name{out, PATH_MAX};
  name.Add(dir);
  name.Add("/.");
  name.Add(base.substr(0, TempBaseLimit));
  name.Add('.');
  name.SignedNumber(getpid());
  name.Add('-');
  name.SignedNumber(attempt);
  return name.Whole;
}

bool ProcFdPath(int fd, char (&out)[PATH_MAX]) {
  BoundedText name{out, PATH_MAX};
  name.Add("/proc/self/fd/");
  name.SignedNumber(fd);
  return name.Whole;
}

void FlushFolder(const char* path) {
  char dir[PATH_MAX];
  DirectoryOf(path, dir);
  int dfd = CallOpen(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {  // the new file is complete either way; this makes its name durable
    CallFsync(dfd);
    close(dfd);
  }
}

// Opens the new file: unnamed where the folder's file system can, else
// under a fresh hidden name.
int OpenNew(SafeWrite& w) {
#ifdef O_TMPFILE
  if (CallAccess("/proc/self/fd", X_OK) == 0) {
    char dir[PATH_MAX];
    DirectoryOf(w.Path, dir);
    w.Fd = CallOpen(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (w.Fd >= 0) {
      w.Unnamed = true;
      return 0;
    }
    // File systems without unnamed files refuse them in their own ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return errno;
  }
#endif
  for (int attempt = 0; attempt < NameTries; ++attempt) {
    char temp[PATH_MAX];
    if (!TempName(w, attempt, temp)) return ENAMETOOLONG;
    w.Fd = CallOpen(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (w.Fd >= 0) {
      std::memcpy(w.Temp, temp, sizeof temp);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The mode, owner and attributes of `look`; a copy that cannot keep one
// keeps fewer permissions instead.
int ApplyLook(SafeWrite& w, const SafeLook& look) {
  mode_t mode = static_cast<mode_t>(look.Mode & 07777);
  struct stat st;
  if (CallFstat(w.Fd, &st) != 0) return errno;
  uid_t uid = look.Uid < 0 ? st.st_uid : static_cast<uid_t>(look.Uid);
  gid_t gid = look.Gid < 0 ? st.st_gid : static_cast<gid_t>(look.Gid);
  if ((uid != st.st_uid || gid != st.st_gid) && CallFchown(w.Fd, uid, gid) != 0) {
    if (look.Exact) return errno;
    // The writer's own group instead of the earlier one: its members get
    // nothing. (The writer as owner instead of the earlier one is no wider:
    // it could read the earlier file.)
    if (gid != st.st_gid && CallFchown(w.Fd, uid_t(-1), gid) != 0) mode &= ~mode_t(070);
  }
  // The ACL that a folder's default ACL gave a copy of a file is not that
  // file's: it goes, and the file's own (if any) is copied. A file of a new
  // name keeps it, as any file made in that folder does.
  if (look.AttributesFrom && CallFremovexattr(w.Fd, AccessAcl) != 0 && errno != ENODATA &&
      errno != ENOTSUP) {
    if (look.Exact) return errno;
    mode &= 0700;
  }
  if (CallFchmod(w.Fd, mode) != 0) return errno;
  if (look.AttributesFrom) {
    int err = CopyAttributes(look.AttributesFrom, w.Fd);
    // Without its ACL the group bits would open the file to the whole group.
    if (err != 0 && look.Exact) return err;
    if (err != 0 && CallFchmod(w.Fd, mode & 0700) != 0) return errno;
  }
  return 0;
}

bool SameName(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

// Gives the unnamed new file its hidden name, for a rename.
int LinkUnnamed(SafeWrite& w) {
  char proc[PATH_MAX];
  ProcFdPath(w.Fd, proc);
  for (int attempt = 0; attempt < NameTries; ++attempt) {
    char temp[PATH_MAX];
    if (!TempName(w, attempt, temp)) return ENAMETOOLONG;
    if (CallLinkat(proc, temp, AT_SYMLINK_FOLLOW) == 0) {
      std::memcpy(w.Temp, temp, sizeof temp);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int Flush(SafeWrite& w) {
  if (w.Flushed) return 0;
  if (CallFsync(w.Fd) != 0) return errno;
  w.Flushed = true;
  return 0;
}

int CloseNew(SafeWrite& w) {
  int fd = w.Fd;
  w.Fd = -1;
  if (CallClose(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

void Finished(SafeWrite& w) {
  w.Temp[0] = '\0';
  w.Unnamed = false;
  w.Flushed = false;
}
}  // namespace

int SafeWriteOpen(SafeWrite& w, const char* path, const SafeLook& look) {
  SafeWriteDrop(w);
  BoundedText name{w.Path, PATH_MAX};
  name.Add(path);
  if (!name.Whole) return ENAMETOOLONG;
  w.CutShort = false;
  int err = OpenNew(w);
  if (err == 0) err = ApplyLook(w, look);
  if (err != 0) SafeWriteDrop(w);
  return err;
}

int SafeWriteBytes(SafeWrite& w, const uint8_t* data, long size) {
  if (w.Fd < 0) return EBADF;
  long done = 0;
  while (done < size) {
    ssize_t n = CallWrite(w.Fd, data + done, static_cast<std::size_t>(size - done));
    if (w.Between) w.Between();
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A disk file that takes fewer bytes is asked again, so that the system
    // says why (disk full, file too large).
    if (n == 0) return ENOSPC;
    if (n < size - done) w.CutShort = true;
    done += n;
  }
  return 0;
}

int SafeWriteCommit(SafeWrite& w) {
  if (w.Fd < 0) return EBADF;
  int err = Flush(w);
  if (err == 0 && w.Unnamed) err = LinkUnnamed(w);
  if (err == 0) err = CloseNew(w);
  if (err == 0 && w.Between) w.Between();
  if (err == 0 && CallRename(w.Temp, w.Path) != 0) err = errno;
  if (err != 0) return err;
  Finished(w);
  FlushFolder(w.Path);
  return 0;
}

int SafeWriteCommitNew(SafeWrite& w, const char* path) {
  int err = Flush(w);
  if (err != 0) return err;
  if (w.Unnamed && w.Fd >= 0) {
    char proc[PATH_MAX];
    ProcFdPath(w.Fd, proc);
    if (CallLinkat(proc, path, AT_SYMLINK_FOLLOW) != 0) return errno;
    err = CloseNew(w);
    if (err != 0) {
      unlink(path);
      return err;
    }
  } else {
    if (w.Fd >= 0 && (err = CloseNew(w)) != 0) return err;
    if (w.Temp[0] == '\0') return EBADF;
    if (SameName(w.Temp, path)) return EEXIST;
    if (CallRenameNoReplace(w.Temp, path) != 0) return errno;
  }
  Finished(w);
  FlushFolder(path);
  return 0;
}

void SafeWriteDrop(SafeWrite& w) {
  if (w.Fd >= 0) close(w.Fd);
  if (w.Temp[0]) unlink(w.Temp);
  w.Fd = -1;
  Finished(w);
}

int WriteFileSafely(const char* path, const uint8_t* data, long size, const SafeLook& look) {
  SafeWrite w{};
  int err = SafeWriteOpen(w, path, look);
  if (err == 0) err = SafeWriteBytes(w, data, size);
  if (err == 0) err = SafeWriteCommit(w);
  if (err != 0) SafeWriteDrop(w);
  return err;
}

int CopyAttributes(const char* from, int fd) {
  char names[AttributeRoom];
  ssize_t listed = CallListxattr(from, names, sizeof names);
  if (listed < 0) return errno == ENOTSUP ? 0 : errno;
  for (ssize_t at = 0; at < listed;) {
    const char* name = names + at;
    at += static_cast<ssize_t>(std::strlen(name)) + 1;
    char value[AttributeRoom];
    ssize_t size = CallGetxattr(from, name, value, sizeof value);
    if (size < 0) {
      if (errno == ENODATA) continue;  // gone since the list
      return errno;
    }
    if (CallFsetxattr(fd, name, value, static_cast<std::size_t>(size)) != 0 &&
        std::strcmp(name, SecurityLabel) != 0)
      return errno;
  }
  return 0;
}

namespace {
mode_t LessUmask(unsigned mode) {
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(mode) & 07777 & ~mask;
}

// The file itself, truncated and written: a device or a FIFO, or a file
// whose folder takes no new one.
int WriteInPlace(const char* path, const uint8_t* data, long size) {
  int fd = CallOpen(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  SafeWrite w{};
  w.Fd = fd;
  int err = SafeWriteBytes(w, data, size);
  if (CallClose(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}
}  // namespace

int WriteWholeFile(const char* path, const uint8_t* data, long size, const WholeFile& how) {
  SafeLook look;
  char target[PATH_MAX];
  BoundedText name{target, PATH_MAX};
  name.Add(path);
  if (!name.Whole) return ENAMETOOLONG;
  struct stat st;
  bool exists = !how.NewName && CallStat(path, &st) == 0;
  if (!how.NewName && !exists && errno != ENOENT) return errno;
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(path, data, size);
  if (exists) {
    look.Mode = st.st_mode & 07777;
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) std::memcpy(target, resolved, sizeof target);
  } else {
    look.Mode = LessUmask(how.NewMode);
  }
  SafeWrite w{};
  int err = SafeWriteOpen(w, target, look);
  if (err == EACCES || err == EPERM) {
    if (exists && CallAccess(path, W_OK) == 0) return WriteInPlace(path, data, size);
    return err;
  }
  if (err == 0) err = SafeWriteBytes(w, data, size);
  if (err == 0) err = how.NewName ? SafeWriteCommitNew(w, target) : SafeWriteCommit(w);
  if (err != 0) SafeWriteDrop(w);
  return err;
}
