// The folders the program works with: the user's own folders for its data
// and its state, a folder made with the folders above it, and the program's
// own file. Names are NUL-terminated, at most PATH_MAX bytes with the NUL.
#pragma once
#include <climits>

// How a folder's name was found.
enum class FolderName {
  Named,    // the name is in the caller's buffer
  NoHome,   // the environment names no home for the user (the buffer is empty)
  TooLong,  // the name does not fit (the buffer is empty)
};

// The user's folder for the files `program` keeps (a level folder), and for
// the state it keeps between runs (recovery copies), with `program` as its
// last part. On POSIX systems: $XDG_DATA_HOME (or $XDG_STATE_HOME) when it
// is an absolute path, else the home folder with .local/share (or
// .local/state); the home folder is $HOME when it is an absolute path, else
// the one the user database gives. Nothing is made or looked at.
FolderName UserDataFolder(const char* program, char (&folder)[PATH_MAX]);
FolderName UserStateFolder(const char* program, char (&folder)[PATH_MAX]);

// What a folder made by MakeFolders may be opened to.
enum class FolderAccess {
  Shared,   // everyone may read and enter it (the umask applies)
  Private,  // the user alone
};

// Makes `path` and each missing folder above it (as mkdir -p does), the new
// ones with `access`; folders already there are left as they are. Returns
// 0 when `path` is a folder at the end, else the error number (errno) of
// the last step that failed: ENOTDIR when something else has the name.
int MakeFolders(const char* path, FolderAccess access);

// The program's own file, as an absolute path; false (and an empty buffer)
// when the system cannot say.
bool ProgramPath(char (&path)[PATH_MAX]);
