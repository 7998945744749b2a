#include "keep/LeftCopies.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "keep/KeepText.h"
#include "keep/RecoveryFormat.h"
#include "keep/RescueCopy.h"
#include "keep/StateFolder.h"
#include "map/MapFile.h"
#include "os/FilePaths.h"
#include "os/KeptFiles.h"
#include "os/Processes.h"
#include "pc/System.h"

namespace {
constexpr long CopyLimit = 3 * PATH_MAX + 256 + MapFileMaxSize;

struct LeftCopiesState {
  RunIdentity Self;
  char Notes[2048] = {};  // what the start said about the copies of ended runs
  std::size_t NotesLength = 0;
  uint8_t Bytes[CopyLimit];  // the copy being read
  RecoveryCopyRead Copy;
};
LeftCopiesState Left;

// A line of the start's, also kept for the screen.
void Note(const char* text) {
  WriteStandardError(text, std::strlen(text));
  KeepText notes{Left.Notes + Left.NotesLength, sizeof Left.Notes - Left.NotesLength};
  notes.Add(text);
  Left.NotesLength += notes.Length;
}

// A copy whose process has ended becomes a rescue copy beside its map, or
// in the state folder when the map's folder cannot take it.
void RescueLeftCopy(const char* path) {
  long size = 0;
  if (ReadWholeFile(path, Left.Bytes, CopyLimit, size) != 0) return;
  RecoveryCopyRead& copy = Left.Copy;
  copy = RecoveryCopyRead{};
  if (!ParseRecoveryCopy(Left.Bytes, size, copy)) return;  // not a copy of this program's
  bool self =
      copy.Run.Pid == Left.Self.Pid && (copy.Run.Start == Left.Self.Start || !Left.Self.Start);
  if (self) {  // an earlier run in this very process (the tests run many)
    RemoveFile(path);
    return;
  }
  if (RunStillRuns(copy.Run)) return;

  char rescue[PATH_MAX];
  int err = KeepRescueCopy(copy.Rescue, copy.Map, static_cast<int>(copy.MapSize), rescue);
  if (err == 0) {
    Note("vurnmap: unsaved edits of an ended run kept in ");
    Note(rescue);
    Note("\n");
    RemoveFile(path);
    return;
  }
  const char* kept = KeepRescueInStateFolder(copy.Rescue, copy.Map, copy.MapSize);
  Note("vurnmap: unsaved edits of an ended run could not be kept in ");
  Note(rescue);
  Note(": ");
  Note(ReasonText(err));
  if (kept) {
    Note("; kept in ");
    Note(kept);
    RemoveFile(path);
  } else {
    Note("; the recovery copy stays in ");
    Note(path);
  }
  Note("\n");
}

bool EndsWith(const char* name, const char* end) {
  std::size_t n = std::strlen(name), e = std::strlen(end);
  return n >= e && std::strcmp(name + n - e, end) == 0;
}

// The process number in the name of a new file that a killed write left
// (".NAME.PID-N"), or 0.
long WriterOf(const char* name) {
  if (name[0] != '.') return 0;
  const char* dot = std::strrchr(name, '.');
  if (!dot || dot == name) return 0;
  char* end = nullptr;
  long pid = std::strtol(dot + 1, &end, 10);
  if (!end || *end != '-' || pid <= 0) return 0;
  std::strtol(end + 1, &end, 10);
  return *end ? 0 : pid;
}

void LookAt(const char* name, void*) {
  char path[PATH_MAX];
  if (std::snprintf(path, sizeof path, "%s/%s", StateFolder(), name) >= PATH_MAX) return;
  if (EndsWith(name, RecoverySuffix)) {
    RescueLeftCopy(path);
    return;
  }
  long pid = WriterOf(name);
  RunIdentity writer;
  writer.Pid = pid;
  if (pid > 0 && pid != Left.Self.Pid && !RunStillRuns(writer)) RemoveFile(path);
}
}  // namespace

void RescueLeftCopies(const RunIdentity& self) {
  Left.Self = self;
  ListFolder(StateFolder(), LookAt, nullptr);
}

const char* RecoveryNotes() {
  return Left.Notes;
}

void ResetLeftCopies() {
  Left = {};
}
