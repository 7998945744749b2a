// The files of a folder, for the level pack: the names of its regular files,
// what each one is now (to see that another program changed it), and a
// small file's bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The names of the regular files in `folder` (links followed), in the order
// the system lists them; 0, or the errno when the folder cannot be read.
int ListRegularFiles(const char* folder, std::vector<std::string>& names);

// Whether `path` is a folder (links followed).
bool IsFolder(const char* path);

// A file as it stands: equal stamps, the same bytes (as far as the system
// tells without reading them).
struct FileStamp {
  int64_t Size = -1;
  int64_t ChangedNs = 0;  // its last change, in nanoseconds
  uint64_t Inode = 0;
  uint64_t Device = 0;
  uint32_t Mode = 0;  // the permission bits
  bool operator==(const FileStamp&) const = default;
};
// 0, or the errno when there is no such file.
int StampOf(const char* path, FileStamp& stamp);

// Renames `from` to `to` unless a file has that name (EEXIST): 0 or the
// errno.
int RenameWithoutReplacing(const char* from, const char* to);

// The whole file into `bytes`; 0, or the errno (EFBIG beyond `limit`).
int ReadSmallFile(const char* path, std::vector<uint8_t>& bytes, long limit);
