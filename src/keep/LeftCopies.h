// The copies that ended runs left in the state folder: at the start of the
// editor (on any map) each recovery copy whose process has ended becomes a
// rescue copy beside its map (or in the state folder when the map's folder
// cannot take it), which the start says on standard error; a copy whose
// process still runs is left alone. New files that killed writes of ended
// runs left there go too.
#pragma once

struct RunIdentity;
// The scan, for the run `self` (its own copies of earlier runs in this very
// process go without a rescue).
void RescueLeftCopies(const RunIdentity& self);

// The lines that the scan said on standard error about the copies it
// turned into rescues ("" when none), for a screen that shows them too.
const char* RecoveryNotes();

void ResetLeftCopies();  // nothing said, as at start
