#include "keep/RecoveryCopy.h"

#include <cstring>

#include "keep/RecoveryFormat.h"
#include "keep/RescueCopy.h"
#include "keep/StateFolder.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FilePaths.h"
#include "os/KeptFiles.h"
#include "os/Processes.h"
#include "os/SafeWrite.h"
#include "pc/Input.h"
#include "pc/System.h"
#include "runtime/BoundedText.h"

namespace {
constexpr long DelayMs = 1000;  // the most a crash may lose
constexpr long CopyLimit = 3 * PATH_MAX + 256 + MapFileMaxSize;

struct RecoveryCopyState {
  RunIdentity Run;
  bool FailureSaid = false;  // the missing folder or a failed write said once
  char Path[PATH_MAX] = {};  // this run's copy, empty while there is none
  uint8_t Bytes[CopyLimit];
  long Size = 0;
  long PendingSince = -1;        // when the map first differed from the copy
  char NextPath[PATH_MAX] = {};  // the copy as it would be written now
  uint8_t NextBytes[CopyLimit];
  long NextSize = 0;
};
RecoveryCopyState Copy;

void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

void BuildNext() {
  char base[PATH_MAX], absolute[PATH_MAX];
  RescueBaseOf(MapInFileName(), base);
  AbsoluteName(base, absolute);

  StateNameOf(base, Copy.NextPath);
  BoundedText path{Copy.NextPath, sizeof Copy.NextPath, std::strlen(Copy.NextPath)};
  path.Add(".");
  path.Number(static_cast<unsigned long long>(Copy.Run.Pid));
  path.Add(RecoverySuffix);

  std::size_t head = FormatRecoveryHead(Copy.Run, absolute, reinterpret_cast<char*>(Copy.NextBytes),
                                        sizeof Copy.NextBytes - MapFileMaxSize);
  // The depth for the game's bots as the map's file has it, as the rescue
  // copy has it.
  Copy.NextSize = static_cast<long>(head) +
                  FormatMapGrid(Map, MinScore, MapInFileWaveDepth(), Copy.NextBytes + head);
}

long CopyDue(long nowMs) {
  if (!MapHoldsUnsavedEdits()) {
    DropRecoveryCopy();
    Copy.PendingSince = -1;
    return -1;
  }
  if (!StateFolder()[0]) {
    if (!Copy.FailureSaid) {
      Copy.FailureSaid = true;
      Say("vurnmap: no recovery copies: ");
      Say(StateFolderWhy());
      Say("\n");
    }
    return -1;
  }
  BuildNext();
  if (Copy.Path[0] && std::strcmp(Copy.Path, Copy.NextPath) == 0 && Copy.Size == Copy.NextSize &&
      std::memcmp(Copy.Bytes, Copy.NextBytes, static_cast<std::size_t>(Copy.NextSize)) == 0) {
    Copy.PendingSince = -1;
    return -1;
  }
  if (Copy.PendingSince < 0) Copy.PendingSince = nowMs;
  long left = Copy.PendingSince + DelayMs - nowMs;
  return left > 0 ? left : 0;
}

// Signals wait while the copy is written, so that an end meets either the
// earlier copy or the new one.
void WriteCopy(long nowMs) {
  HoldSignals();
  int err = WriteFileSafely(Copy.NextPath, Copy.NextBytes, Copy.NextSize, SafeLook{});  // 0600
  const char* why = err ? ReasonText(err) : nullptr;
  if (!why) {
    if (Copy.Path[0] && std::strcmp(Copy.Path, Copy.NextPath) != 0) RemoveFile(Copy.Path);
    std::memcpy(Copy.Path, Copy.NextPath, sizeof Copy.Path);
    std::memcpy(Copy.Bytes, Copy.NextBytes, static_cast<std::size_t>(Copy.NextSize));
    Copy.Size = Copy.NextSize;
    Copy.PendingSince = -1;
  } else {
    Copy.PendingSince = nowMs;  // tried again a second later
  }
  ReleaseSignals();
  if (why && !Copy.FailureSaid) {
    Copy.FailureSaid = true;
    Say("vurnmap: recovery copy ");
    Say(Copy.NextPath);
    Say(": ");
    Say(why);
    Say("\n");
  }
}
}  // namespace

void StartRecoveryCopy(const RunIdentity& run) {
  Copy.Run = run;
  WhileWaiting(CopyDue, WriteCopy);
}

void DropRecoveryCopy() {
  if (!Copy.Path[0]) return;
  RemoveFile(Copy.Path);
  Copy.Path[0] = '\0';
  Copy.Size = 0;
}

void ResetRecoveryCopy() {
  Copy = {};
}
