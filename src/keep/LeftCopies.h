// The copies that ended runs left in the state folder: at the start of the
// editor (on any map) each recovery copy whose process has ended becomes a
// rescue copy beside its map (or in the state folder when the map's folder
// cannot take it or is no ordinary folder), which the start says on
// standard error; a copy whose process still runs is left alone, and so is
// a file that is no regular file, said once. Of starts at the same moment,
// one claims each copy (by renaming it) and the others leave it. New files
// that killed writes of ended runs left there go too. Started from the
// desktop, the start also shows the rescues that ends there wrote.
#pragma once

struct RunIdentity;
// The scan, for the run `self` (its own copies of earlier runs in this very
// process go without a rescue).
void RescueLeftCopies(const RunIdentity& self);

// Notes a rescue copy that an end in the desktop mode wrote, to be shown at
// the next start there. Safe in a signal handler.
void NoteEarlierRescue(const char* path);

// The lines that the scan said on standard error about the copies it
// turned into rescues ("" when none), for a screen that shows them too.
const char* RecoveryNotes();

void ResetLeftCopies();  // nothing said, as at start
