#include "keep/EndRescue.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "keep/LeftCopies.h"
#include "keep/RecoveryCopy.h"
#include "keep/RescueCopy.h"
#include "keep/StateFolder.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FilePaths.h"
#include "os/KeptFiles.h"
#include "os/SafeWrite.h"
#include "runtime/BoundedText.h"
#include "runtime/Process.h"

namespace {
struct EndRescueState {
  char MapPath[PATH_MAX];  // the map file whose copy it is ("" for the standard streams)
  char Name[PATH_MAX];     // the name the copy took, or tried last
  uint8_t Bytes[MapFileMaxSize];
  // The copy tried last and its map file, so that an end right after a
  // load's rescue (a load that then failed) neither tries nor says it again.
  uint8_t TriedBytes[MapFileMaxSize];
  int TriedSize = 0;
  char TriedPath[PATH_MAX];
  bool TriedKept = false;  // the copy tried last was written, here or in the state folder
  // The quiet copy that the keep points write while the program runs: the
  // run's own, which a rescue of the same map brings up to date rather than
  // taking a name beside it, and which goes once nothing is unsaved.
  bool Kept = false;
  char KeptMapPath[PATH_MAX];
  char KeptName[PATH_MAX];
  uint8_t KeptBytes[MapFileMaxSize];
  int KeptSize = 0;
};
EndRescueState Rescue = {};

void Say(const char* text) {
  WriteEndLine(text, std::strlen(text));
}

void SayName(const char* name) {
  char shown[4 * PATH_MAX];
  BoundedText line{shown, sizeof shown};
  line.AddName(name);
  WriteEndLine(shown, line.Length);
}

// Started from the desktop, where no one reads standard error, the next
// start there shows where the edits went.
void NoteForTheNextStart(const char* name) {
  if (!StopsShowOnScreen()) return;
  char absolute[PATH_MAX];
  if (AbsoluteName(name, absolute)) NoteEarlierRescue(absolute);
}

// The map file whose copy it is, and the base of the copy's name.
void NameCopy(char (&base)[PATH_MAX]) {
  RescueBaseOf(MapInFileName(), base);
  Rescue.MapPath[0] = '\0';
  if (!IsStandardStream(MapInFileName())) std::memcpy(Rescue.MapPath, base, sizeof base);
}

bool KeptCopyIsOfThisMap() {
  return Rescue.Kept && std::strcmp(Rescue.KeptMapPath, Rescue.MapPath) == 0;
}

// Writes the copy: over the run's quiet copy of the same map, else under
// the first free name; 0 or the errno. A map that is no regular file in an
// ordinary folder (a device, a socket, a file of /dev or /proc) has no
// place beside it: its copy goes to the state folder.
int WriteCopyOnce(const char* base, int size) {
  if (Rescue.MapPath[0] && !OrdinaryPlaceBeside(Rescue.MapPath)) {
    char kept[PATH_MAX];
    if (!StateNameOf(base, kept)) return ENAMETOOLONG;
    return WriteRescueCopy(kept, "", Rescue.Bytes, size, Rescue.Name);
  }
  if (!KeptCopyIsOfThisMap())
    return WriteRescueCopy(base, Rescue.MapPath, Rescue.Bytes, size, Rescue.Name);
  std::memcpy(Rescue.Name, Rescue.KeptName, sizeof Rescue.Name);
  return WriteFileSafely(Rescue.Name, Rescue.Bytes, size, LookOfFile(Rescue.MapPath));
}

// Nothing is unsaved: the quiet copy has nothing to keep.
void DropKeptCopy() {
  if (Rescue.Kept) RemoveFile(Rescue.KeptName);
  Rescue.Kept = false;
}

// The keep point (where the backend has one: the page, whose tab may close
// at any moment): the copy written quietly whenever the edits differ from
// the copy kept last, and taken away once the map has no unsaved edits.
void KeepQuietly() {
  if (!MapHoldsUnsavedEdits()) {
    DropKeptCopy();
    return;
  }
  char base[PATH_MAX];
  NameCopy(base);
  int size = FormatMapFile(MinScore, MapInFileWaveDepth(), Rescue.Bytes);
  if (KeptCopyIsOfThisMap() && size == Rescue.KeptSize &&
      std::memcmp(Rescue.Bytes, Rescue.KeptBytes, static_cast<std::size_t>(size)) == 0)
    return;
  if (WriteCopyOnce(base, size) != 0) return;  // tried again at the next point
  Rescue.Kept = true;
  std::memcpy(Rescue.KeptMapPath, Rescue.MapPath, sizeof Rescue.KeptMapPath);
  std::memcpy(Rescue.KeptName, Rescue.Name, sizeof Rescue.KeptName);
  std::memcpy(Rescue.KeptBytes, Rescue.Bytes, static_cast<std::size_t>(size));
  Rescue.KeptSize = size;
}
}  // namespace

// Also the end hook; it runs from signal handlers too, so it only formats
// into buffers of its own and writes through plain system calls.
void KeepUnsavedEdits() {
  if (!MapHoldsUnsavedEdits()) {
    DropRecoveryCopy();
    DropKeptCopy();
    return;
  }
  char base[PATH_MAX];
  NameCopy(base);
  // The depth for the game's bots as the map's file has it, so that the
  // copy differs from that file in the edited cells only.
  int size = FormatMapFile(MinScore, MapInFileWaveDepth(), Rescue.Bytes);
  if (size == Rescue.TriedSize && std::memcmp(Rescue.Bytes, Rescue.TriedBytes, size) == 0 &&
      std::strcmp(Rescue.MapPath, Rescue.TriedPath) == 0) {
    if (Rescue.TriedKept) DropRecoveryCopy();
    return;
  }
  int err = WriteCopyOnce(base, size);
  Rescue.Kept = false;  // a copy said on standard error stays
  // Noted once tried: a signal's end during the write still writes it.
  std::memcpy(Rescue.TriedBytes, Rescue.Bytes, size);
  Rescue.TriedSize = size;
  std::memcpy(Rescue.TriedPath, Rescue.MapPath, sizeof Rescue.MapPath);
  Rescue.TriedKept = err == 0;
  if (err == 0) {
    Say("vurnmap: unsaved edits kept in ");
    SayName(Rescue.Name);
    Say("\n");
    NoteForTheNextStart(Rescue.Name);
    DropRecoveryCopy();
    return;
  }
  // A folder that cannot take the copy (removed, read-only, full): the
  // state folder takes it instead; failing that, the recovery copy stays.
  const char* kept = KeepRescueInStateFolder(base, Rescue.Bytes, size);
  Say("vurnmap: unsaved edits could not be kept in ");
  SayName(Rescue.Name);
  Say(": ");
  Say(ReasonText(err));
  if (kept) {
    Say("; kept in ");
    SayName(kept);
    NoteForTheNextStart(kept);
    Rescue.TriedKept = true;
    DropRecoveryCopy();
  }
  Say("\n");
}

void KeepUnsavedEditsAtEnd() {
  Rescue = {};
  NoteMapInFile();
  AtProgramEnd(KeepUnsavedEdits);
  AtKeepPoint(KeepQuietly);
}

void ResetEndRescue() {
  Rescue = {};
}
