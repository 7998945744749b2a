/*
 * Lists the names in a folder, whatever their kind, and renames without replacing. The names are
 * added after those the caller's vector already holds, and stay there when a later readdir fails.
 */
#include "os/FolderListing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "os/posix/FileCalls.h"

int ListFolder(const char* folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder);
  if (!dir) return errno;
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  int err = errno;
  closedir(dir);
  return err;
}

int RenameWithoutReplacing(const char* from, const char* to) {
  return CallRenameNoReplace(from, to) == 0 ? 0 : errno;
}
