#include "map/Rescue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/Recovery.h"
#include "os/FilePaths.h"
#include "os/SafeWrite.h"
#include "runtime/Process.h"

namespace {
constexpr int FreeNameTries = 1000;  // .rescue, .rescue.1 ... .rescue.999

struct RescueState {
  char MapPath[PATH_MAX];  // the map file whose copy it is ("" for the standard streams)
  char Name[PATH_MAX];     // the name the copy took, or tried last
  uint8_t Bytes[MapFileMaxSize];
  SafeWrite Writer;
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
RescueState Rescue = {};

void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The standard input under one of its names (a map opened as
// `vurnmap <(cat map.txt)` comes as /dev/fd/63): no folder to put a copy in.
bool IsStandardStream(std::string_view name) {
  if (name.empty() || name == "/dev/stdin") return true;
  for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"})
    if (StartsWith(name, folder) && AllDigits(name.substr(folder.size()))) return true;
  return false;
}

// "<base>.rescue" for the first try, then "<base>.rescue.<n>".
bool CandidateName(const char* base, int n, char (&out)[PATH_MAX]) {
  std::size_t length = 0;
  bool fits = AppendText(out, length, base) && AppendText(out, length, ".rescue");
  if (n > 0) fits = fits && AppendText(out, length, ".") && AppendNumber(out, length, n);
  return fits;
}

// The copy's mode, owner and attributes: the map file's, or the owner's
// alone when there is no map file to take them from.
SafeLook LookOfMap() {
  SafeLook look;
  look.Mode = 0600;
  struct stat st;
  if (Rescue.MapPath[0] && stat(Rescue.MapPath, &st) == 0 && S_ISREG(st.st_mode)) {
    look.Mode = st.st_mode & 0666;
    look.Uid = st.st_uid;
    look.Gid = st.st_gid;
    look.AttributesFrom = Rescue.MapPath;
  }
  return look;
}

// Writes the copy under the first free name; 0 or the errno.
int WriteCopy(const char* base, const uint8_t* bytes, int size) {
  if (!CandidateName(base, 0, Rescue.Name)) return ENAMETOOLONG;
  SafeWrite& w = Rescue.Writer;
  w = SafeWrite{};
  int err = SafeWriteOpen(w, Rescue.Name, LookOfMap());
  if (err == 0) err = SafeWriteBytes(w, bytes, size);
  for (int n = 0; err == 0; ++n) {
    if (n == FreeNameTries) {
      err = EEXIST;
      break;
    }
    if (!CandidateName(base, n, Rescue.Name)) {
      err = ENAMETOOLONG;
      break;
    }
    err = SafeWriteCommitNew(w, Rescue.Name);
    if (err == 0) return 0;
    if (err == EEXIST) err = 0;  // an earlier rescue: the next name
  }
  SafeWriteDrop(w);
  return err;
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
// the first free name; 0 or the errno.
int WriteCopyOnce(const char* base, int size) {
  if (!KeptCopyIsOfThisMap()) return WriteCopy(base, Rescue.Bytes, size);
  std::memcpy(Rescue.Name, Rescue.KeptName, sizeof Rescue.Name);
  return WriteFileSafely(Rescue.Name, Rescue.Bytes, size, LookOfMap());
}

// Nothing is unsaved: the quiet copy has nothing to keep.
void DropKeptCopy() {
  if (Rescue.Kept) unlink(Rescue.KeptName);
  Rescue.Kept = false;
}

// The keep point (where the backend has one: the page, whose tab may close
// at any moment): the copy written quietly whenever the edits differ from
// the copy kept last, and taken away once the map has no unsaved edits.
void KeepQuietly() {
  if (!MapEdited()) {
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
  if (!MapEdited()) {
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
    Say(Rescue.Name);
    Say("\n");
    DropRecoveryCopy();
    return;
  }
  // A folder that cannot take the copy (removed, read-only, full): the
  // state folder takes it instead; failing that, the recovery copy stays.
  char failed[PATH_MAX];
  std::memcpy(failed, Rescue.Name, sizeof failed);
  const char* kept = KeepRescueInStateFolder(base, Rescue.Bytes, size);
  Say("vurnmap: unsaved edits could not be kept in ");
  Say(failed);
  Say(": ");
  Say(ReasonText(err));
  if (kept) {
    Say("; kept in ");
    Say(kept);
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

int KeepRescueCopy(const char* mapPath, const uint8_t* bytes, int size, char (&name)[PATH_MAX]) {
  char saved[PATH_MAX];  // the end's own map, while another copy is written
  std::memcpy(saved, Rescue.MapPath, sizeof saved);
  std::size_t length = 0;
  int err = AppendText(Rescue.MapPath, length, mapPath) ? WriteCopy(Rescue.MapPath, bytes, size)
                                                        : ENAMETOOLONG;
  std::memcpy(name, Rescue.Name, sizeof name);
  std::memcpy(Rescue.MapPath, saved, sizeof saved);
  return err;
}

void RescueBaseOf(std::string_view mapName, char (&base)[PATH_MAX]) {
  std::size_t length = 0;
  if (IsStandardStream(mapName)) {
    AppendText(base, length, "stdin");
    return;
  }
  std::size_t n = mapName.size() < SystemNameLimit ? mapName.size() : SystemNameLimit;
  std::memcpy(base, mapName.data(), n);
  base[n] = '\0';
}
