// SPDX-License-Identifier: MIT
// Names as this system has them: '\' and '/' both part folders, and a
// drive's letter ("C:") or a share ("\\server\share") begins a path.
#include "os/FilePaths.h"

#include <cerrno>
#include <cstring>

namespace {
bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Where the folder part of a path begins to be a name: past "C:" and the
// root's separator.
std::size_t RootLength(const char* path) {
  std::size_t n = 0;
  if (path[0] && path[1] == ':') n = 2;
  if (IsSeparator(path[n])) ++n;
  return n;
}

const char* LastSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* c = path; *c; ++c)
    if (IsSeparator(*c)) last = c;
  return last;
}
}  // namespace

void NameToPath(std::string_view name, char (&path)[SystemNameLimit + 1]) {
  std::size_t n = name.size() < SystemNameLimit ? name.size() : SystemNameLimit;
  std::memcpy(path, name.data(), n);
  path[n] = '\0';
}

void DirectoryOf(const char* path, char (&dir)[PATH_MAX]) {
  const char* slash = LastSeparator(path);
  std::size_t root = RootLength(path);
  std::size_t n;
  if (!slash) {
    if (root == 2) {  // "C:name": the drive's working folder
      std::memcpy(dir, path, 2);
      dir[2] = '\0';
      return;
    }
    std::strcpy(dir, ".");
    return;
  }
  n = static_cast<std::size_t>(slash - path);
  if (n < root) n = root;  // the root keeps its separator: "C:\", "/"
  if (n >= PATH_MAX) n = PATH_MAX - 1;
  std::memcpy(dir, path, n);
  dir[n] = '\0';
}

const char* BaseOf(const char* path) {
  const char* slash = LastSeparator(path);
  if (slash) return slash + 1;
  return path[0] && path[1] == ':' ? path + 2 : path;
}

// The same words as the program gives on its other systems.
const char* ReasonText(int err) {
  switch (err) {
    case ENOENT:
      return "No such file or directory";
    case EACCES:
      return "Permission denied";
    case EPERM:
      return "Operation not permitted";
    case EEXIST:
      return "File exists";
    case ENOTDIR:
      return "Not a directory";
    case EISDIR:
      return "Is a directory";
    case ENAMETOOLONG:
      return "File name too long";
    case EMFILE:
      return "Too many open files";
    case ENFILE:
      return "Too many open files in system";
    case ENOSPC:
      return "No space left on device";
    case EFBIG:
      return "File too large";
    case EROFS:
      return "Read-only file system";
    case ENODEV:
      return "No such device";
    case ENXIO:
      return "No such device or address";
    case EIO:
      return "Input/output error";
    case EBADF:
      return "Bad file descriptor";
    case EPIPE:
      return "Broken pipe";
    case ENOMEM:
      return "Cannot allocate memory";
    case EINVAL:
      return "Invalid argument";
    case EXDEV:
      return "Invalid cross-device link";
    case ETXTBSY:  // what a sharing violation becomes here
      return "the file is open in another program";
    case ELOOP:
      return "Too many levels of symbolic links";
    case ENOTEMPTY:
      return "Directory not empty";
    case EOPNOTSUPP:
      return "Operation not supported";
    default:
      return "the system refused";
  }
}
