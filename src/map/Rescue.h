// The rescue copy: whenever the program ends (a quit, a run-time error stop,
// a break, SIGTERM or SIGHUP) while the map holds unsaved edits, the map is
// written in the map file format to "<name>.rescue" beside the file it was
// last loaded from or saved to ("stdin.rescue" in the current folder for the
// standard streams), and one line on standard error says where. The end
// itself stays as it was: same output, same exit code, and the map file is
// never touched.
#pragma once

// A backend that can lose the program without an end (a closed browser tab)
// also keeps the copy up to date while the program runs (its keep point,
// runtime/Process.h), quietly, and takes it away once the edits are saved.
//
// Registers the rescue as an end hook and a keep point; run once at the
// program's entry.
// Until the first load, the map in memory counts as unedited.
void KeepUnsavedEditsAtEnd();
