#include "editor/LevelFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/FilePaths.h"
#include "os/Folders.h"
#include "os/SafeWrite.h"
#include "os/WorkFolder.h"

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

// Copies `from` to a new file `to` through the one safe writer: the copy
// takes the name only whole, and only while no file has it, so a failure or
// a kill at any step leaves no map.txt or the whole sample. Returns null on
// success, else the reason.
const char* CopyNew(const char* from, const char* to) {
  static uint8_t bytes[SampleLimit];
  long size = ReadSmallFile(from, bytes, SampleLimit);
  if (size < 0) return std::strerror(static_cast<int>(-size));
  WholeFile how;
  how.NewName = true;
  how.NewMode = 0644;  // less the umask
  int err = WriteWholeFile(to, bytes, size, how);
  return err == 0 ? nullptr : std::strerror(err);
}
}  // namespace

bool LevelFolderPath(char (&folder)[PATH_MAX]) {
  return UserDataFolder("vurnmap", folder) == FolderName::Named;
}

bool FindSampleLevel(const char* programPath, char (&sample)[PATH_MAX]) {
  // The program's folder as the system parts its paths.
  if (programPath && programPath[0] && BaseOf(programPath) != programPath) {
    char folder[PATH_MAX];
    DirectoryOf(programPath, folder);
    if (Joined(sample, folder, "/" VURN_DATA_FROM_BIN, SampleBelowData) && IsRegularFile(sample))
      return true;
  }
  return Joined(sample, VURN_DATADIR, SampleBelowData) && IsRegularFile(sample);
}

LevelFolderStart EnterLevelFolder(const char* folder, const char* sample) {
  LevelFolderStart start{};
  std::snprintf(start.Folder, sizeof start.Folder, "%s", folder);
  start.Start = MapStart::NewMap;
  int err = MakeFolders(folder, FolderAccess::Shared);
  if (err == 0) err = EnterFolder(folder);
  if (err != 0) {
    std::fprintf(stderr, "vurnmap: %s: %s\n", folder, std::strerror(err));
    if (!Joined(start.MapFile, folder, "/map.txt")) std::strcpy(start.MapFile, "map.txt");
    return start;
  }
  std::strcpy(start.MapFile, "map.txt");
  // Another user's folder, or a link of theirs in it, is no place to save
  // in: a save would write wherever they point it.
  bool othersLink = false;
  err = KeepFolderOwn();
  NameKind there = LookAtName("map.txt", &othersLink);
  if (err != 0 || othersLink) {
    bool folderRefused = err != 0;
    start.Refused = err == EPERM ? "not a folder of this user"
                    : err != 0   ? std::strerror(err)
                                 : "a link that another user made";
    if (folderRefused || !Joined(start.RefusedName, folder, "/map.txt"))
      std::snprintf(start.RefusedName, sizeof start.RefusedName, "%s", folder);
    return start;
  }
  if (there != NameKind::Nothing) {  // whatever it is, the load says what is wrong
    start.Start = MapStart::LoadFile;
  } else if (sample) {
    if (const char* why = CopyNew(sample, "map.txt"))
      std::fprintf(stderr, "vurnmap: %s/map.txt: %s\n", folder, why);
    else
      start.Start = MapStart::LoadFile;
  }
  return start;
}
