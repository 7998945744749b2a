#include "editor/LevelFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/FilePaths.h"

#ifndef VURN_DATA_FROM_BIN  // the data folder as seen from the program's folder
#define VURN_DATA_FROM_BIN "../share"
#endif
#ifndef VURN_DATADIR  // the data folder of the install prefix
#define VURN_DATADIR "/usr/local/share"
#endif

namespace {
constexpr char SampleBelowData[] = "/vurnmap/map.txt";
constexpr long SampleLimit = 1 << 16;  // a map file is under 2,700 bytes

bool Joined(char (&out)[PATH_MAX], const char* a, const char* b, const char* c = "") {
  int n = std::snprintf(out, sizeof out, "%s%s%s", a, b, c);
  return n > 0 && n < static_cast<int>(sizeof out);
}

bool IsFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p: each missing folder of the path in turn.
bool MakeFolders(const char* path) {
  char part[PATH_MAX];
  std::size_t length = std::strlen(path);
  if (length >= sizeof part) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(part, path, length + 1);
  for (std::size_t i = 1; i <= length; ++i) {
    if (part[i] != '/' && part[i] != '\0') continue;
    char kept = part[i];
    part[i] = '\0';
    if (mkdir(part, 0755) != 0 && errno != EEXIST) return false;
    part[i] = kept;
  }
  struct stat st;
  if (stat(path, &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// Copies `from` to a new file `to`; a file already there is left alone.
// Returns null on success, else the reason.
const char* CopyNew(const char* from, const char* to) {
  static char bytes[SampleLimit];
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::strerror(errno);
  long size = 0;
  for (ssize_t n; size < SampleLimit && (n = read(in, bytes + size, SampleLimit - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const char* why = std::strerror(errno);
      close(in);
      return why;
    }
    size += n;
  }
  close(in);
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return std::strerror(errno);
  for (long done = 0; done < size;) {
    ssize_t n = write(out, bytes + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const char* why = n < 0 ? std::strerror(errno) : "nothing written";
      close(out);
      unlink(to);  // no half a level left to be read as one
      return why;
    }
    done += n;
  }
  if (close(out) != 0) {
    const char* why = std::strerror(errno);
    unlink(to);
    return why;
  }
  return nullptr;
}
}  // namespace

bool LevelFolderPath(char (&folder)[PATH_MAX]) {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && IsWholePath(data)) return Joined(folder, data, "/vurnmap");
  const char* home = std::getenv("HOME");
  if (home && home[0]) return Joined(folder, home, "/.local/share/vurnmap");
  folder[0] = '\0';
  return false;
}

bool FindSampleLevel(const char* programPath, char (&sample)[PATH_MAX]) {
  if (programPath && programPath[0]) {
    char folder[PATH_MAX];
    std::snprintf(folder, sizeof folder, "%s", programPath);
    if (char* slash = std::strrchr(folder, '/')) {
      *slash = '\0';
      if (Joined(sample, folder, "/" VURN_DATA_FROM_BIN, SampleBelowData) && IsFile(sample))
        return true;
    }
  }
  return Joined(sample, VURN_DATADIR, SampleBelowData) && IsFile(sample);
}

LevelFolderStart EnterLevelFolder(const char* folder, const char* sample) {
  LevelFolderStart start{};
  std::snprintf(start.Folder, sizeof start.Folder, "%s", folder);
  start.Start = MapStart::NewMap;
  if (!MakeFolders(folder) || chdir(folder) != 0) {
    std::fprintf(stderr, "vurnmap: %s: %s\n", folder, std::strerror(errno));
    if (!Joined(start.MapFile, folder, "/map.txt")) std::strcpy(start.MapFile, "map.txt");
    return start;
  }
  std::strcpy(start.MapFile, "map.txt");
  struct stat st;
  if (lstat("map.txt", &st) == 0) {  // whatever it is, the load says what is wrong
    start.Start = MapStart::LoadFile;
  } else if (sample) {
    if (const char* why = CopyNew(sample, "map.txt"))
      std::fprintf(stderr, "vurnmap: %s/map.txt: %s\n", folder, why);
    else
      start.Start = MapStart::LoadFile;
  }
  return start;
}
