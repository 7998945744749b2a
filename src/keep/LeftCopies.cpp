#include "keep/LeftCopies.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keep/RecoveryFormat.h"
#include "keep/RescueCopy.h"
#include "keep/StateFolder.h"
#include "map/MapFile.h"
#include "os/FilePaths.h"
#include "os/FolderListing.h"
#include "os/KeptFiles.h"
#include "os/Processes.h"
#include "pc/System.h"
#include "runtime/BoundedText.h"

namespace {
constexpr long CopyLimit = 3 * PATH_MAX + 256 + MapFileMaxSize;
// A copy that a start has taken on: "<copy>.<pid of that start>.claimed".
constexpr char ClaimSuffix[] = ".claimed";
// The rescues that ends in the desktop mode wrote, for the next start there.
constexpr char EarlierRescues[] = "earlier-rescues";

struct LeftCopiesState {
  RunIdentity Self;
  char Notes[2048] = {};  // what the start said about the copies of ended runs
  std::size_t NotesLength = 0;
  uint8_t Bytes[CopyLimit];  // the copy being read
  RecoveryCopyRead Copy;
};
LeftCopiesState Left;

// Kept for the screen.
void NoteOnScreen(const char* text, bool name = false) {
  BoundedText notes{Left.Notes + Left.NotesLength, sizeof Left.Notes - Left.NotesLength};
  name ? notes.AddName(text) : notes.Add(text);
  Left.NotesLength += notes.Length;
}

// A line of the start's, on standard error and kept for the screen.
void Note(const char* text) {
  WriteStandardError(text, std::strlen(text));
  NoteOnScreen(text);
}
void NoteName(const char* name) {
  char shown[4 * PATH_MAX];
  BoundedText line{shown, sizeof shown};
  line.AddName(name);
  WriteStandardError(shown, line.Length);
  NoteOnScreen(name, true);
}

bool EndsWith(const char* name, const char* end) {
  std::size_t n = std::strlen(name), e = std::strlen(end);
  return n >= e && std::strcmp(name + n - e, end) == 0;
}

bool Named(char (&out)[PATH_MAX], const char* a, const char* b, const char* c = "",
           const char* d = "") {
  BoundedText name{out, PATH_MAX};
  for (const char* part : {a, b, c, d}) name.Add(part);
  return name.Whole;
}

// Reads the copy at `path` into Left.Copy; false for a file that is none
// (a FIFO or a device among them, said once, never waited on).
bool ReadCopy(const char* path, long& size) {
  int err = ReadWholeFile(path, Left.Bytes, CopyLimit, size);
  if (err == NotRegularFile) {
    Note("vurnmap: ");
    NoteName(path);
    Note(": not a regular file; left alone\n");
  }
  if (err != 0) return false;
  Left.Copy = RecoveryCopyRead{};
  return ParseRecoveryCopy(Left.Bytes, size, Left.Copy);  // else not a copy of this program's
}

// The rescue of a claimed copy: beside its map, or in the state folder when
// the map's folder cannot take it or is no ordinary folder.
void RescueClaimedCopy(const char* path, const char* claimed) {
  RecoveryCopyRead& copy = Left.Copy;
  char rescue[PATH_MAX] = {};
  int err = 0;
  if (OrdinaryPlaceBeside(copy.Rescue)) {
    err = KeepRescueCopy(copy.Rescue, copy.Map, static_cast<int>(copy.MapSize), rescue);
    if (err == 0) {
      Note("vurnmap: unsaved edits of an ended run kept in ");
      NoteName(rescue);
      Note("\n");
      RemoveFile(claimed);
      return;
    }
  }
  const char* kept = KeepRescueInStateFolder(copy.Rescue, copy.Map, copy.MapSize);
  if (err == 0 && kept) {
    Note("vurnmap: unsaved edits of an ended run kept in ");
    NoteName(kept);
    Note("\n");
    RemoveFile(claimed);
    return;
  }
  Note("vurnmap: unsaved edits of an ended run could not be kept in ");
  NoteName(err ? rescue : copy.Rescue);
  Note(": ");
  Note(ReasonText(err ? err : ENAMETOOLONG));
  if (kept) {
    Note("; kept in ");
    NoteName(kept);
    RemoveFile(claimed);
  } else {
    // Given back, for a later start.
    ClaimFile(claimed, path);
    Note("; the recovery copy stays in ");
    NoteName(path);
  }
  Note("\n");
}

// A copy whose process has ended becomes a rescue copy. Starts at the same
// moment each see it: the one whose rename claims it rescues it, the others
// find it gone.
void RescueLeftCopy(const char* path) {
  long size = 0;
  if (!ReadCopy(path, size)) return;
  const RunIdentity& run = Left.Copy.Run;
  bool self = run.Pid == Left.Self.Pid && (run.Start == Left.Self.Start || !Left.Self.Start);
  if (self) {  // an earlier run in this very process (the tests run many)
    RemoveFile(path);
    return;
  }
  if (RunStillRuns(run)) return;
  char claimed[PATH_MAX];
  BoundedText claim{claimed, sizeof claimed};
  claim.Add(path);
  claim.Add(".");
  claim.Number(static_cast<unsigned long long>(Left.Self.Pid));
  claim.Add(ClaimSuffix);
  if (!claim.Whole || ClaimFile(path, claimed) != 0) return;  // another start has it
  // What is rescued is what the claim holds.
  if (!ReadCopy(claimed, size)) return;
  RescueClaimedCopy(path, claimed);
}

// A claim whose start ended before it was done goes back to its copy's
// name, for this start to claim again.
void ReleaseEndedClaim(const char* name, const char* path) {
  std::size_t length = std::strlen(name) - (sizeof ClaimSuffix - 1);
  const char* dot = nullptr;
  for (std::size_t i = length; i-- > 0;)
    if (name[i] == '.') {
      dot = name + i;
      break;
    }
  if (!dot) return;
  char* end = nullptr;
  RunIdentity claimer;
  claimer.Pid = std::strtol(dot + 1, &end, 10);
  if (end != name + length || claimer.Pid <= 0 || RunStillRuns(claimer)) return;
  char copy[PATH_MAX];
  std::size_t n = static_cast<std::size_t>(dot - name);
  BoundedText c{copy, sizeof copy};
  c.Add(StateFolder());
  c.Add("/");
  c.Add(name, n);
  if (!c.Whole || !EndsWith(copy, RecoverySuffix) || ClaimFile(path, copy) != 0) return;
  RescueLeftCopy(copy);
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

void LookAt(const char* name) {
  char path[PATH_MAX];
  if (!Named(path, StateFolder(), "/", name)) return;
  if (EndsWith(name, RecoverySuffix)) {
    RescueLeftCopy(path);
    return;
  }
  if (EndsWith(name, ClaimSuffix)) {
    ReleaseEndedClaim(name, path);
    return;
  }
  RunIdentity writer;
  writer.Pid = WriterOf(name);
  if (writer.Pid > 0 && writer.Pid != Left.Self.Pid && !RunStillRuns(writer)) RemoveFile(path);
}

// The rescues that ends in the desktop mode wrote, shown on the screen of
// the next start there (standard error said them at the end).
void ShowEarlierRescues() {
  char path[PATH_MAX];
  if (!Named(path, StateFolder(), "/", EarlierRescues)) return;
  long size = 0;
  if (ReadWholeFile(path, Left.Bytes, CopyLimit - 1, size) != 0) return;
  RemoveFile(path);
  Left.Bytes[size] = '\0';
  char* line = reinterpret_cast<char*>(Left.Bytes);
  while (char* end = std::strchr(line, '\n')) {
    *end = '\0';
    if (line[0]) {
      NoteOnScreen("vurnmap: unsaved edits of an earlier end kept in ");
      NoteOnScreen(line, true);
      NoteOnScreen("\n");
    }
    line = end + 1;
  }
}
}  // namespace

void RescueLeftCopies(const RunIdentity& self) {
  Left.Self = self;
  if (StopsShowOnScreen()) ShowEarlierRescues();
  std::vector<std::string> names;
  ListFolder(StateFolder(), names);
  for (const std::string& name : names) LookAt(name.c_str());
}

void NoteEarlierRescue(const char* path) {
  char record[PATH_MAX];
  if (!StateFolder()[0] || !Named(record, StateFolder(), "/", EarlierRescues)) return;
  AppendLine(record, path);
}

const char* RecoveryNotes() {
  return Left.Notes;
}

void ResetLeftCopies() {
  Left = {};
}
