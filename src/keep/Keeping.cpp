/*
 * Runs the keeping modules' resets, and at startup finds the state folder before the steps that
 * use it.
 */
#include "keep/Keeping.h"

#include "keep/RecoveryCopy.h"
#include "keep/RescueCopy.h"
#include "keep/StateFolder.h"
#include "os/Processes.h"

void KeepRecoveryCopies() {
  ResetStateFolder();
  ResetRecoveryCopy();
  ResetLeftCopies();
  RunIdentity self = ThisRun();
  if (FindStateFolder()) RescueLeftCopies(self);
  // Started even without a state folder, so that the first unsaved edit reports why no copy is
  // kept.
  StartRecoveryCopy(self);
}

void ResetKeeping() {
  ResetStateFolder();
  ResetRecoveryCopy();
  ResetLeftCopies();
  ResetRescueCopy();
  ResetEndRescue();
}
