/*
 * Works out the user's folders for a program, makes folders along a path and finds the running
 * program's own path. The data and state folders share one builder, which takes an absolute folder
 * from the environment or else falls back on the home folder. Names go into caller buffers of
 * PATH_MAX bytes, and one that does not fit is reported, not cut.
 */
#include "os/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/FileFacts.h"
#include "os/FilePaths.h"
#include "runtime/BoundedText.h"

namespace {
bool Absolute(const char* path) {
  return path && path[0] == '/';
}

// $HOME when absolute, else the user database's entry; null when neither.
const char* HomeFolder() {
  const char* home = std::getenv("HOME");
  if (Absolute(home)) return home;
  const passwd* user = getpwuid(geteuid());
  // pw_dir lies in storage that a later user database call may overwrite, so the result has to be
  // copied soon, as UserFolder does.
  return user && Absolute(user->pw_dir) ? user->pw_dir : nullptr;
}

FolderName UserFolder(const char* variable, const char* belowHome, const char* program,
                      char (&folder)[PATH_MAX]) {
  BoundedText name{folder, PATH_MAX};  // "" until named
  const char* base = std::getenv(variable);
  // A relative value counts as unset: XDG_DATA_HOME=data gives $HOME/.local/share/<program>.
  if (Absolute(base)) {
    name.Add(base);
  } else {
    const char* home = HomeFolder();
    if (!home) return FolderName::NoHome;
    name.Add(home);
    name.Add(belowHome);
  }
  name.Add('/');
  name.Add(program);
  if (name.Whole) return FolderName::Named;
  folder[0] = '\0';
  return FolderName::TooLong;
}

}  // namespace

FolderName UserDataFolder(const char* program, char (&folder)[PATH_MAX]) {
  return UserFolder("XDG_DATA_HOME", "/.local/share", program, folder);
}

FolderName UserStateFolder(const char* program, char (&folder)[PATH_MAX]) {
  return UserFolder("XDG_STATE_HOME", "/.local/state", program, folder);
}

int MakeFolders(const char* path, FolderAccess access) {
  char part[PATH_MAX];
  std::size_t length = std::strlen(path);
  if (length == 0) return ENOENT;
  if (length >= sizeof part) return ENAMETOOLONG;
  std::memcpy(part, path, length + 1);
  mode_t mode = access == FolderAccess::Private ? 0700 : 0755;
  // Starting at 1 steps over a leading slash. For "/a/b" the walk cuts at 2 and makes "/a", puts
  // the slash back, then makes "/a/b" at the closing null.
  for (std::size_t i = 1; i <= length; ++i) {
    if (part[i] != '/' && part[i] != '\0') continue;
    char kept = part[i];
    part[i] = '\0';
    // A folder on the way that is there already may still refuse a mkdir
    // (read-only, not ours to write): only a missing one ends the walk.
    if (mkdir(part, mode) != 0 && errno != EEXIST) {
      int err = errno;
      if (!IsFolder(part)) return err;
    }
    part[i] = kept;
  }
  // EEXIST is also what mkdir gives for a plain file of that name, so the end of the path is
  // looked at once more.
  struct stat st;
  if (stat(path, &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool ProgramPath(char (&path)[PATH_MAX]) {
  // readlink writes no closing null, hence the byte held back for it.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  if (n > 0 && path[0] == '/') return true;
  path[0] = '\0';
  return false;
}
