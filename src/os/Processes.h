// This run of the program and the others: who it is, whether an earlier run
// still runs, and the signals held back while a copy is put in place.
#pragma once
#include <climits>

#include "runtime/Process.h"

// A run as its recovery copies name it: the process number, its start (in
// the system's clock ticks since boot, 0 when unknown) and this boot of the
// system ("" when unknown).
struct RunIdentity {
  long Pid = 0;
  unsigned long long Start = 0;
  char Boot[64] = {};
};

// This process.
RunIdentity ThisRun();

// Whether the run still runs: the same process number, alive and not yet
// reaped, from the same start and the same boot (what is unknown is taken
// as the same).
bool RunStillRuns(const RunIdentity& run);

// The working folder ("" when the system cannot name it).
void WorkingFolder(char (&out)[PATH_MAX]);
