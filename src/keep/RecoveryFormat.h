// What a recovery copy holds: a heading, a line naming the run that wrote it
// ("process PID START BOOT"), a line naming the file whose ".rescue" takes
// its edits ("rescue PATH", '%', CR and LF in it as %25, %0D, %0A), an empty
// line, then the map file's bytes.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

#include "os/Processes.h"

// The name of a recovery copy ends so.
constexpr char RecoverySuffix[] = ".recovery";

// The lines before the map's bytes, for `run` and the rescue name `rescue`
// (absolute), into `out` of `limit` bytes; returns their length.
std::size_t FormatRecoveryHead(const RunIdentity& run, const char* rescue, char* out,
                               std::size_t limit);

// A copy as read back.
struct RecoveryCopyRead {
  RunIdentity Run;
  char Rescue[PATH_MAX] = {};  // the name whose ".rescue" takes the edits
  const uint8_t* Map = nullptr;
  long MapSize = 0;
};

// Reads the lines at the head of a copy; false for a file that is none.
bool ParseRecoveryCopy(const uint8_t* bytes, long size, RecoveryCopyRead& copy);
