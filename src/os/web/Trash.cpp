// The page's trash: the browser's own store. A deleted level becomes a
// hidden file of its folder, ".NAME.deleted" (".NAME.deleted.2", ... when
// that is taken), which the page keeps in storage like every file of the
// folder and lists in its files panel; no level name ends so, so the pack
// never shows it.
#include "os/Trash.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/posix/FileCalls.h"

namespace {
bool Copy(char (&out)[PATH_MAX], const std::string& text) {
  if (text.size() >= PATH_MAX) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}
}  // namespace

int MoveToTrash(const char* path, TrashedFile& trashed) {
  trashed = {};
  struct stat file;
  if (lstat(path, &file) != 0) return errno;
  std::string named = path;
  std::size_t slash = named.rfind('/');
  std::string folder = slash == std::string::npos ? "" : named.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? named : named.substr(slash + 1);
  for (int n = 1; n < 10000; ++n) {
    std::string inTrash =
        folder + "." + base + ".deleted" + (n == 1 ? "" : "." + std::to_string(n));
    if (CallRenameNoReplace(path, inTrash.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (!Copy(trashed.Original, named) || !Copy(trashed.InTrash, inTrash)) return ENAMETOOLONG;
    return 0;
  }
  return EEXIST;
}

int RestoreFromTrash(const TrashedFile& trashed) {
  return CallRenameNoReplace(trashed.InTrash, trashed.Original) == 0 ? 0 : errno;
}
