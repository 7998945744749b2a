#include "map/Rescue.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "platform/FilePaths.h"
#include "platform/SafeWrite.h"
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
int WriteCopy(const char* base, int size) {
  if (!CandidateName(base, 0, Rescue.Name)) return ENAMETOOLONG;
  SafeWrite& w = Rescue.Writer;
  w = SafeWrite{};
  int err = SafeWriteOpen(w, Rescue.Name, LookOfMap());
  if (err == 0) err = SafeWriteBytes(w, Rescue.Bytes, size);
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

}  // namespace

// Also the end hook; it runs from signal handlers too, so it only formats
// into buffers of its own and writes through plain system calls.
void KeepUnsavedEdits() {
  if (!MapEdited()) return;
  std::string_view name = MapInFileName();
  char base[PATH_MAX];
  std::size_t length = 0;
  Rescue.MapPath[0] = '\0';
  if (IsStandardStream(name)) {
    AppendText(base, length, "stdin");
  } else {
    std::size_t n = name.size() < SystemNameLimit ? name.size() : SystemNameLimit;
    std::memcpy(Rescue.MapPath, name.data(), n);
    Rescue.MapPath[n] = '\0';
    AppendText(base, length, Rescue.MapPath);
  }
  // The depth for the game's bots as the map's file has it, so that the
  // copy differs from that file in the edited cells only.
  int size = FormatMapFile(MinScore, MapInFileWaveDepth(), Rescue.Bytes);
  if (size == Rescue.TriedSize && std::memcmp(Rescue.Bytes, Rescue.TriedBytes, size) == 0 &&
      std::strcmp(Rescue.MapPath, Rescue.TriedPath) == 0)
    return;
  int err = WriteCopy(base, size);
  // Noted once tried: a signal's end during the write still writes it.
  std::memcpy(Rescue.TriedBytes, Rescue.Bytes, size);
  Rescue.TriedSize = size;
  std::memcpy(Rescue.TriedPath, Rescue.MapPath, sizeof Rescue.MapPath);
  if (err == 0) {
    Say("vurnmap: unsaved edits kept in ");
    Say(Rescue.Name);
    Say("\n");
  } else {
    Say("vurnmap: unsaved edits could not be kept in ");
    Say(Rescue.Name);
    Say(": ");
    Say(ReasonText(err));
    Say("\n");
  }
}

void KeepUnsavedEditsAtEnd() {
  Rescue = {};
  NoteMapInFile();
  AtProgramEnd(KeepUnsavedEdits);
}
