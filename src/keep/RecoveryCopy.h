// This run's recovery copy: while the map holds unsaved edits, a copy of it
// is kept in the state folder (keep/StateFolder.h; the copies 0600), written
// a second after the first change that is not in it yet and only when the
// map differs from what it holds, so that a crash, a kill or a power cut
// loses at most the last second. It is written while the program waits for
// a key (WhileWaiting, pc/Input.h).
//
// A copy is named after the map's file (its state-folder name, then the
// process id and ".recovery") and holds what keep/RecoveryFormat.h says. It
// goes away at every end that leaves no unsaved edits and once its edits
// are in a rescue copy.
#pragma once

// Starts keeping the copy, for the run `run` (os/Processes.h).
struct RunIdentity;
void StartRecoveryCopy(const RunIdentity& run);

// Drops this run's copy; for the end, once the edits are in a rescue copy
// or there are none. Safe in a signal handler.
void DropRecoveryCopy();

void ResetRecoveryCopy();  // no copy kept, as at start
