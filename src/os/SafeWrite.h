// The one safe writer: a whole file put in place so that a failure, a kill
// or a power cut at any point leaves either the earlier file of that name or
// the complete new one, never a part of it.
//
//   int err = WriteFileSafely(path, bytes, size, look);  // 0, or the errno
//
// writes a new file beside `path` (without a name until complete, where the
// system allows), gives it the mode, owner and attributes of `look`, writes
// the bytes, flushes it, renames it over `path` and flushes the folder. A
// failure leaves nothing behind. In steps, for a writer that writes as it
// goes or that wants a name no other file has:
//
//   SafeWrite w{};
//   SafeWriteOpen(w, path, look);           // the new file beside path
//   SafeWriteBytes(w, data, size);          // as often as needed
//   SafeWriteCommit(w);                     // replaces path
//   SafeWriteCommitNew(w, other);           // or: takes `other` only while
//                                           // no file has it (else EEXIST,
//                                           // and w stays open for another)
//   SafeWriteDrop(w);                       // undoes an unfinished one
//
// Every function returns 0 or the errno of the failed step, and is safe in a
// signal handler and in an end hook: system calls only, no allocation. A new
// file that must have a name before it is complete (no O_TMPFILE, or before
// the rename) is ".<name>.<pid>-<n>" beside `path`; only a kill leaves one.
#pragma once
#include <climits>
#include <cstdint>

// What the new file gets.
struct SafeLook {
  unsigned Mode = 0600;  // its permission bits; no umask applies
  long long Uid = -1;    // its owner and group; -1 keeps the process's
  long long Gid = -1;
  // A file whose ACL (the system.posix_acl_access attribute) and extended
  // attributes it gets, or null.
  const char* AttributesFrom = nullptr;
  // True: the owner, group and every attribute are kept or the write fails
  // (a save). False: what cannot be kept narrows the mode instead, so the
  // new file is never open to more people than the earlier one (a copy).
  bool Exact = false;
};

struct SafeWrite {
  int Fd = -1;
  bool Unnamed = false;  // the new file has no name yet (O_TMPFILE)
  bool Flushed = false;
  bool CutShort = false;        // the disk took fewer bytes than it was handed
  char Path[PATH_MAX] = {};     // the name it replaces
  char Temp[PATH_MAX] = {};     // the new file's name, while it has one
  void (*Between)() = nullptr;  // run after each write and before the rename; may end the program
};

int SafeWriteOpen(SafeWrite& w, const char* path, const SafeLook& look);
int SafeWriteBytes(SafeWrite& w, const uint8_t* data, long size);
int SafeWriteCommit(SafeWrite& w);
int SafeWriteCommitNew(SafeWrite& w, const char* path);
void SafeWriteDrop(SafeWrite& w);

int WriteFileSafely(const char* path, const uint8_t* data, long size, const SafeLook& look);

// A whole file of `size` bytes written by the one writer for a program's
// output or a first copy, with the permissions files get where it is made.
struct WholeFile {
  // True: the file takes `path` only while no file has it (else EEXIST), so
  // a first copy never replaces one made meanwhile. False: the file at
  // `path` (through symbolic links) is replaced, keeping its permission
  // bits; a device or a FIFO is written as it is; in a folder that takes
  // no new file, a file that may be written is written in place.
  bool NewName = false;
  // The permission bits of a file new to its name, less the umask.
  unsigned NewMode = 0666;
};
int WriteWholeFile(const char* path, const uint8_t* data, long size, const WholeFile& how);

// Copies the ACL and extended attributes of the file `from` to the open
// file `fd`; 0 or the errno of the first that could not be copied. The
// security label is the one exception: where it cannot be copied the new
// file keeps the label its folder gives. Signal-safe.
constexpr char SecurityLabel[] = "security.selinux";
int CopyAttributes(const char* from, int fd);
