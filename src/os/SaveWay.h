// How a save writes its file, chosen once from what the system said about
// the name before anything is written.
#pragma once
#include <cstdint>

// What kind of file a name leads to.
enum class FileKind : uint8_t {
  Regular,
  Folder,
  Fifo,
  CharacterDevice,  // a terminal, /dev/null
  BlockDevice,
  Socket,
  Other,
};

enum class SaveWay : uint8_t {
  Stream,   // a device, a pipe or the standard output, written as it comes
  Replace,  // a new file beside it, renamed over it (the safe writer)
  InPlace,  // the file itself, its earlier bytes kept to write back
  Refuse,   // no write at all: Error says why
};

// What stat, access and the mount table said about the save's target (the
// name with its links followed).
struct SaveFacts {
  bool StandardOutput;  // the empty name
  int LookError;        // stat's errno: 0 found, ENOENT none of that name
  FileKind Kind;
  unsigned Mode;  // permission bits (07777)
  long long Uid;  // owner and group
  long long Gid;
  long Links;
  long long Size;
  bool MountPoint;        // mounted on its own, which no rename may replace
  int WriteError;         // access(W_OK)'s errno, 0 when it may be written
  int ReadError;          // access(R_OK)'s errno: 0 when its earlier bytes can be read and kept
  bool FolderTakesFiles;  // its folder may be written (a new file, a rename)
  bool FolderKeepsName;   // no sticky folder of another user refuses the rename
  bool OwnerKept;         // a new file can be given its owner and group
  bool AttributesKept;    // its ACL and extended attributes can be copied
};

struct SaveChoice {
  SaveWay Way;
  int Error;          // Refuse: the system's errno for the cause
  int Number;         // Refuse: the error number, when not the one Error maps to
  const char* Cause;  // Refuse: the cause in words, when not the system's
};

// Bytes of an earlier file that an in-place save keeps in memory.
constexpr long SaveCopyLimit = 1 << 16;

// The choice itself: pure, and covered by a table of cases.
SaveChoice ChooseSaveWay(const SaveFacts& facts);

// Asks the system for the facts about `target`.
SaveFacts LookAtSaveTarget(const char* target);
