// What the system says of a file, for programs that must tell files apart
// (the tools refuse an output that is one of their inputs, and read only
// regular files from a folder): its identity, its kind, whether a name is a
// symbolic link, a file's stamp, and the permissions a new file gets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "os/SaveWay.h"  // FileKind

// A file as the system knows it, whatever name or link leads to it.
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  FileKind Kind = FileKind::Other;
  bool Terminal = false;  // a character device that is a terminal
  bool operator==(const FileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode;
  }
};

// For hashed sets of identities.
struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const {
    return static_cast<std::size_t>(id.Inode * 0x9E3779B97F4A7C15ULL ^ id.Device);
  }
};

// The file at `path`, through symbolic links; false when there is none (the
// error number in errno).
bool IdentityOfPath(const char* path, FileIdentity& id);
// The file behind standard input (0) or standard output (1).
bool IdentityOfStandardStream(int stream, FileIdentity& id);
// Whether `path` itself is a symbolic link, whatever it leads to.
bool IsSymbolicLink(const char* path);
// Whether `path` is a folder (through symbolic links).
bool IsFolder(const char* path);

// A file as it stands: equal stamps, the same bytes (as far as the system
// tells without reading them), so a look can see that another program
// changed it.
struct FileStamp {
  int64_t Size = -1;
  int64_t ChangedNs = 0;  // its last change, in nanoseconds
  uint64_t Inode = 0;
  uint64_t Device = 0;
  uint32_t Mode = 0;  // the permission bits
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at `path` (through links): 0, or the errno.
int StampOf(const char* path, FileStamp& stamp);

// The permission bits that a new file gets where no earlier file gives
// them: 0666 less the process's file mode mask.
unsigned NewFilePermissions();
