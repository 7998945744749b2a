// Keeping the work: the rescue at the end (keep/EndRescue.h), this run's
// recovery copy (keep/RecoveryCopy.h) and the copies that ended runs left
// (keep/LeftCopies.h), started together at the program's entry.
#pragma once

#include "keep/EndRescue.h"
#include "keep/LeftCopies.h"

// Run once at the program's entry, after KeepUnsavedEditsAtEnd: finds the
// state folder, turns the copies of ended runs into rescues and starts
// keeping this run's copy.
void KeepRecoveryCopies();

// Every module of keeping the work as at program start, for ResetProgram.
void ResetKeeping();
