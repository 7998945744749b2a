#include "os/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "os/Folders.h"
#include "os/Streams.h"
#include "os/posix/FileCalls.h"

namespace {
bool MakeFolders(const std::string& path) {
  return MakeFolders(path.c_str(), FolderAccess::Private) == 0;
}

// The home trash: the user's data folder's Trash.
std::string HomeTrash() {
  char folder[PATH_MAX];
  return UserDataFolder("Trash", folder) == FolderName::Named ? folder : "";
}

// The top folder of the file system that holds `folder`.
std::string TopOf(const std::string& folder, dev_t device) {
  std::string top = folder;
  while (top != "/") {
    std::size_t slash = top.rfind('/');
    std::string parent = slash == 0 ? "/" : top.substr(0, slash);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
    top = parent;
  }
  return top;
}

// The path as a trash info's Path= line holds it: every byte but the
// unreserved ones and "/" as %XX.
std::string Escaped(const std::string& path) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("-._~/", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  return out;
}

bool Copy(char (&out)[PATH_MAX], const std::string& text) {
  if (text.size() >= PATH_MAX) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// Moves `path` into the trash folder `trash` (made when missing), its info
// written first under a name no other trashed file has. `shownPath` is what
// the info's Path= holds.
int MoveInto(const std::string& trash, const char* path, const std::string& original,
             const std::string& shownPath, TrashedFile& trashed) {
  std::string files = trash + "/files", info = trash + "/info";
  if (!MakeFolders(files) || !MakeFolders(info)) return errno ? errno : ENOENT;
  std::string base = original.substr(original.rfind('/') + 1);
  char date[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::string text = "[Trash Info]\nPath=" + Escaped(shownPath) + "\nDeletionDate=" + date + "\n";
  for (int n = 1; n < 10000; ++n) {
    std::string name = n == 1 ? base : base + "." + std::to_string(n);
    std::string infoPath = info + "/" + name + ".trashinfo", inTrash = files + "/" + name;
    int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    errno = 0;
    bool written = WriteAllBytes(fd, text.data(), text.size());
    int err = written ? 0 : errno ? errno : ENOSPC;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && CallRenameNoReplace(path, inTrash.c_str()) != 0) err = errno;
    if (err == EEXIST) {  // a file there without its info: the next name
      unlink(infoPath.c_str());
      continue;
    }
    if (err) {
      unlink(infoPath.c_str());
      return err;
    }
    if (!Copy(trashed.Original, original) || !Copy(trashed.InTrash, inTrash) ||
        !Copy(trashed.Info, infoPath))
      return ENAMETOOLONG;
    return 0;
  }
  return EEXIST;
}
}  // namespace

int MoveToTrash(const char* path, TrashedFile& trashed) {
  trashed = {};
  struct stat file;
  if (lstat(path, &file) != 0) return errno;
  // The absolute path of the file's folder; the file itself as named.
  std::string named = path;
  std::size_t slash = named.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : named.substr(0, slash);
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return errno;
  std::string base = slash == std::string::npos ? named : named.substr(slash + 1);
  std::string original = std::string(real) + (std::strcmp(real, "/") ? "/" : "") + base;

  std::string home = HomeTrash();
  if (!home.empty()) {
    // The home trash takes files of its own file system only.
    std::string above = home.substr(0, home.rfind('/'));
    struct stat st;
    if (MakeFolders(above) && stat(above.c_str(), &st) == 0 && st.st_dev == file.st_dev)
      return MoveInto(home, path, original, original, trashed);
  }
  std::string top = TopOf(real, file.st_dev);
  std::string trash = top + (top == "/" ? "" : "/") + ".Trash-" + std::to_string(getuid());
  std::string relative = original.substr(top == "/" ? 1 : top.size() + 1);
  int err = MoveInto(trash, path, original, relative, trashed);
  return err == EACCES || err == EROFS || err == EPERM ? ENOENT : err;
}

int RestoreFromTrash(const TrashedFile& trashed) {
  if (CallRenameNoReplace(trashed.InTrash, trashed.Original) != 0) return errno;
  unlink(trashed.Info);
  return 0;
}
