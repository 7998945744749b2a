// The rescue at the end: whenever the program ends (a quit, a run-time error
// stop, a break, a lost display, a signal that ends it) while the map holds
// unsaved edits, the map is written in the map file format as a rescue copy
// (keep/RescueCopy.h) beside the file it was last loaded from or saved to
// ("stdin.rescue" in the current folder for the standard streams), or into
// the state folder when that folder cannot take it, and one line on
// standard error says where. The end itself stays as it was: same output,
// same exit code, and the map file is never touched.
//
// A backend that can lose the program without an end (a closed browser tab)
// also keeps a copy up to date while the program runs (its keep points,
// runtime/Process.h), quietly, and takes it away once nothing is unsaved.
// That copy is the run's own: the rescue of the same map brings it up to
// date rather than taking the next free name beside it.
#pragma once

// Registers the rescue as an end hook and a keep point; run once at the
// program's entry. Until the first load, the map in memory counts as
// unedited.
void KeepUnsavedEditsAtEnd();

// Writes the rescue copy now, as at an end, when the map holds unsaved
// edits: before a load replaces them.
void KeepUnsavedEdits();

void ResetEndRescue();  // nothing tried or kept, as at start
