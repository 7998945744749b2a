/*
 * Gathers the facts about a file that decide how it can be saved over: its kind, its access, and
 * whether a new file put in its place would keep its name, owner and attributes. LookAtSaveTarget
 * asks in stages and returns as soon as an answer makes the rest pointless. The fields after that
 * point keep their zero values, so a reader has to look at the errors, kind and mode first.
 */
#include "os/SaveWay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/FilePaths.h"
#include "os/SafeWrite.h"
#include "os/posix/FileCalls.h"

namespace {
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

bool IsMountPoint(const char* path, const struct stat& st) {
  char dir[PATH_MAX];
  DirectoryOf(path, dir);
  struct stat parent;
  // A file on another device than its folder is mounted there, and a rename cannot replace a mount
  // point. A bind mount from the same file system has the same device, which only the statx flag
  // below shows.
  if (CallStat(dir, &parent) == 0 && parent.st_dev != st.st_dev) return true;
#if defined(STATX_ATTR_MOUNT_ROOT)
  struct statx sx;
  if (statx(AT_FDCWD, path, 0, 0, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#endif
  return false;
}

bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  gid_t groups[256];
  int n = getgroups(256, groups);
  // With more than 256 groups getgroups fails with -1, the loop does not run and the answer is no.
  for (int i = 0; i < n; ++i)
    if (groups[i] == gid) return true;
  return false;
}

// Whether every extended attribute of the file can be set on a new one by
// this process: the ACL and the user namespace by its owner, the trusted
// and security namespaces by root; other system ones not at all.
bool AttributesCopyable(const char* path) {
  char names[8192];
  ssize_t listed = CallListxattr(path, names, sizeof names);
  // A file system without attributes has none to lose; any other failure counts as not copyable.
  if (listed < 0) return errno == ENOTSUP;
  bool root = geteuid() == 0;
  for (ssize_t at = 0; at < listed;) {
    const char* name = names + at;
    // The names lie end to end, each with its null: for "user.a" and "user.b" `at` goes 0, 7, 14.
    at += static_cast<ssize_t>(std::strlen(name)) + 1;
    if (std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0 ||
        std::strcmp(name, SecurityLabel) == 0)
      continue;
    if (root && (std::strncmp(name, "trusted.", 8) == 0 || std::strncmp(name, "security.", 9) == 0))
      continue;
    return false;
  }
  return true;
}
}  // namespace

SaveFacts LookAtSaveTarget(const char* target) {
  SaveFacts f{};
  struct stat st;
  if (CallStat(target, &st) != 0) {
    f.LookError = errno;
    return f;
  }
  f.Kind = KindOf(st.st_mode);
  f.Mode = st.st_mode & 07777;
  f.Uid = st.st_uid;
  f.Gid = st.st_gid;
  f.Links = st.st_nlink;
  f.Size = st.st_size;
  // A file with no write bit at all stops here, before access is asked, because root would be told
  // it may write.
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return f;
  f.WriteError = CallAccess(target, W_OK) == 0 ? 0 : errno;
  if (f.WriteError != 0) return f;
  f.ReadError = CallAccess(target, R_OK) == 0 ? 0 : errno;
  f.MountPoint = IsMountPoint(target, st);
  char dir[PATH_MAX];
  DirectoryOf(target, dir);
  struct stat folder;
  // `folder` is filled only when this comes out true, so the next test must check FolderTakesFiles
  // before it reads the folder's mode.
  f.FolderTakesFiles = CallAccess(dir, W_OK | X_OK) == 0 && CallStat(dir, &folder) == 0;
  uid_t me = geteuid();
  // In a sticky folder such as one of mode 01777, only root and the owner of the file or of the
  // folder may replace the name.
  f.FolderKeepsName = f.FolderTakesFiles && (!(folder.st_mode & S_ISVTX) || me == 0 ||
                                             st.st_uid == me || folder.st_uid == me);
  // Only root can give a file to another user; an owner can give it just to a group of their own.
  f.OwnerKept = me == 0 || (st.st_uid == me && InGroup(st.st_gid));
  f.AttributesKept = AttributesCopyable(target);
  return f;
}
