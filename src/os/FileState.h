// The state of the file steps, in one struct that ResetFiles sets back to
// its start: the file being read, the save in progress, and the counters of
// reads and writes for the benchmarks.
#pragma once
#include <cstdint>

#include "os/FilePaths.h"
#include "os/SafeWrite.h"
#include "os/SaveWay.h"

struct ReadState {
  int Fd;
  bool Waits;  // a pipe or a device: wait for input before each read
  char Name[SystemNameLimit + 16];
};

// The one save that can be in progress.
struct SaveState {
  bool Active;
  SaveWay Way;
  int Fd;                           // Stream and InPlace (Replace: Writer.Fd)
  bool Waits;                       // Stream: wait for room before each write
  SafeWrite Writer;                 // Replace
  long Written;                     // bytes handed to the save so far
  bool EarlierKnown;                // InPlace: EarlierBytes holds the whole earlier file
  long long EarlierSize;            // InPlace: its size before the save
  long EarlierKept;                 // InPlace: how many of its bytes EarlierBytes holds
  bool Changed;                     // InPlace: the file may differ from the earlier one
  char Name[SystemNameLimit + 16];  // for messages
  char Target[PATH_MAX];
  uint8_t EarlierBytes[SaveCopyLimit];
};

struct FilesState {
  ReadState Reading;
  SaveState Save;
  long ReadCalls;  // reads and writes of map bytes, for the benchmarks
  long WriteCalls;
};
extern FilesState FileState;

// No file being read, no save in progress, counters at 0, no call set to fail.
void ResetFiles();
