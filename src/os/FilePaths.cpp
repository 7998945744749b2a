/*
 * Plain text work on caller-owned buffers: paths are split at their last slash without asking the
 * file system.
 */
#include "os/FilePaths.h"

#include <cstring>

void NameToPath(std::string_view name, char (&path)[SystemNameLimit + 1]) {
  // A longer name is cut silently, keeping a byte for the NUL.
  std::size_t n = name.size() < SystemNameLimit ? name.size() : SystemNameLimit;
  std::memcpy(path, name.data(), n);
  path[n] = '\0';
}

void DirectoryOf(const char* path, char (&dir)[PATH_MAX]) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::strcpy(dir, ".");
  } else if (slash == path) {
    // For "/a", cutting before the slash would leave an empty name.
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
  // Points into `path`; "maps/" gives "".
  return slash ? slash + 1 : path;
}

const char* ReasonText(int err) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* text = strerrordesc_np(err);
  // Null for an unknown number, which falls through to the general words.
  if (text) return text;
#else
  (void)err;
#endif
  return "the system refused";
}
