#include "os/KeptFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/Folders.h"

int MakePrivateFolder(char (&path)[PATH_MAX]) {
  int err = MakeFolders(path, FolderAccess::Private);
  // Someone else's folder (or a file) at that name is no place for copies.
  struct stat st;
  if (err != 0 && lstat(path, &st) == 0) return NotOwnFolder;
  if (err != 0) return err;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return NotOwnFolder;
  if ((st.st_mode & 077) != 0) chmod(path, 0700);
  return 0;
}

bool ListFolder(const char* folder, void (*each)(const char* name, void* context), void* context) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    each(entry->d_name, context);
  }
  closedir(dir);
  return true;
}

int ReadWholeFile(const char* path, uint8_t* bytes, long limit, long& size) {
  size = 0;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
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
    look.Mode = st.st_mode & 0666;
    look.Uid = st.st_uid;
    look.Gid = st.st_gid;
    look.AttributesFrom = path;
  }
  return look;
}
