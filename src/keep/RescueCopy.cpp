/*
 * Writes map bytes once through a SafeWrite, then tries rescue names in turn until one is free, so
 * a taken name costs another commit and not another write. The other writing functions only choose
 * the base name and whose look the copy gets. The writer and the last state-folder path are
 * static, so a path returned by KeepRescueInStateFolder holds only until the next call or a reset.
 */
#include "keep/RescueCopy.h"

#include <cerrno>
#include <cstring>

#include "keep/StateFolder.h"
#include "os/FilePaths.h"
#include "os/KeptFiles.h"
#include "os/SafeWrite.h"
#include "runtime/BoundedText.h"

namespace {
constexpr int FreeNameTries = 1000;  // .rescue, .rescue.1 ... .rescue.999

struct RescueCopyState {
  SafeWrite Writer;
  char Kept[PATH_MAX] = {};  // the last copy written into the state folder
};
RescueCopyState State;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool AllDigits(std::string_view text) {
  // Without this, "/dev/fd/" with no number after it would pass as a standard stream.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "<base>.rescue" for the first try, then "<base>.rescue.<n>".
bool CandidateName(const char* base, int n, char (&out)[PATH_MAX]) {
  BoundedText name{out, PATH_MAX};
  name.Add(base);
  name.Add(".rescue");
  if (n > 0) {
    name.Add('.');
    name.SignedNumber(n);
  }
  return name.Whole;
}
}  // namespace

// A map opened as `vurnmap <(cat map.txt)` comes as /dev/fd/63.
bool IsStandardStream(std::string_view name) {
  if (name.empty() || name == "/dev/stdin") return true;
  for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"})
    if (StartsWith(name, folder) && AllDigits(name.substr(folder.size()))) return true;
  return false;
}

void RescueBaseOf(std::string_view mapName, char (&base)[PATH_MAX]) {
  if (IsStandardStream(mapName)) {
    BoundedText{base, PATH_MAX}.Add("stdin");
    return;
  }
  // A longer name is cut, and the terminator is added here because a string_view need not end in
  // one.
  std::size_t n = mapName.size() < SystemNameLimit ? mapName.size() : SystemNameLimit;
  std::memcpy(base, mapName.data(), n);
  base[n] = '\0';
}

int WriteRescueCopy(const char* base, const char* mapPath, const uint8_t* bytes, int size,
                    char (&name)[PATH_MAX]) {
  if (!CandidateName(base, 0, name)) return ENAMETOOLONG;
  SafeWrite& w = State.Writer;
  w = SafeWrite{};
  int err = SafeWriteOpen(w, name, LookOfFile(mapPath));
  if (err == 0) err = SafeWriteBytes(w, bytes, size);
  // With map.txt.rescue and map.txt.rescue.1 taken, n = 0 and n = 1 give EEXIST and n = 2 commits
  // map.txt.rescue.2. A failed open or write skips the loop and goes straight to the drop.
  for (int n = 0; err == 0; ++n) {
    if (n == FreeNameTries) {
      err = EEXIST;
      break;
    }
    if (!CandidateName(base, n, name)) {
      err = ENAMETOOLONG;
      break;
    }
    err = SafeWriteCommitNew(w, name);
    if (err == 0) return 0;
    if (err == EEXIST) err = 0;  // an earlier rescue: the next name
  }
  SafeWriteDrop(w);
  return err;
}

int KeepRescueCopy(const char* mapPath, const uint8_t* bytes, int size, char (&name)[PATH_MAX]) {
  return WriteRescueCopy(mapPath, mapPath, bytes, size, name);
}

const char* KeepRescueInStateFolder(const char* mapPath, const uint8_t* bytes, long size) {
  char base[PATH_MAX];
  // The slashes of the absolute path become '%', so /a/map.txt is kept as "%a%map.txt.rescue" in
  // the state folder.
  if (!StateNameOf(mapPath, base)) return nullptr;
  return KeepRescueCopy(base, bytes, static_cast<int>(size), State.Kept) == 0 ? State.Kept
                                                                              : nullptr;
}

void ResetRescueCopy() {
  State = {};
}
