// The rescue copy: whenever the program ends (a quit, a run-time error stop,
// a break, a lost display, a signal that ends it) while the map holds
// unsaved edits, the map is written in the map file format to
// "<name>.rescue" beside the file it was last loaded from or saved to
// ("stdin.rescue" in the current folder for the standard streams), or into
// the state folder (map/Recovery.h) when that folder cannot take it, and
// one line on standard error says where. The end itself stays as it was:
// same output, same exit code, and the map file is never touched.
#pragma once

// Registers the rescue as an end hook; run once at the program's entry.
// Until the first load, the map in memory counts as unedited.
void KeepUnsavedEditsAtEnd();
