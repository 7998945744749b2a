// The desktop's trash: a file moved there can be put back. On Linux the
// freedesktop.org trash (the home trash under $XDG_DATA_HOME/Trash, or the
// .Trash-UID folder at the top of the file's own file system), each file
// with its .trashinfo saying where it came from and when; in the page, the
// browser's store (os/web/Trash.cpp).
#pragma once
#include <climits>

struct TrashedFile {
  char Original[PATH_MAX] = {};  // the absolute path it had
  char InTrash[PATH_MAX] = {};   // where it is now
  char Info[PATH_MAX] = {};      // its .trashinfo
};

// Moves the file `path` to the trash; 0, or the errno (ENOENT: no trash
// could be found or made for it; the file is then left where it was).
int MoveToTrash(const char* path, TrashedFile& trashed);

// Puts a trashed file back where it was, unless a file has that name now
// (EEXIST): nothing is ever overwritten. 0 or the errno.
int RestoreFromTrash(const TrashedFile& trashed);
