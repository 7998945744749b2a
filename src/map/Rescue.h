// The rescue copy: whenever the program ends (a quit, a run-time error stop,
// a break, a lost display, a signal that ends it) while the map holds
// unsaved edits, the map is written in the map file format to
// "<name>.rescue" beside the file it was last loaded from or saved to
// ("stdin.rescue" in the current folder for the standard streams,
// /dev/stdin, /dev/fd/N and /proc/self/fd/N), or into the state folder
// (map/Recovery.h) when that folder cannot take it, and one line on
// standard error says where. An earlier rescue is never replaced: the copy
// takes the first free name of "<name>.rescue", "<name>.rescue.1", ... It
// has the map file's mode, owner and ACL where they can be kept, and is
// never open to more people than the map file. The end itself stays as it
// was: same output, same exit code, and the map file is never touched.
#pragma once
#include <climits>
#include <cstdint>
#include <string_view>

// A backend that can lose the program without an end (a closed browser tab)
// also keeps a copy up to date while the program runs (its keep points,
// runtime/Process.h), quietly, and takes it away once nothing is unsaved.
// That copy is the run's own: the rescue of the same map brings it up to
// date rather than taking the next free name beside it.
//
// Registers the rescue as an end hook and a keep point; run once at the
// program's entry. Until the first load, the map in memory counts as
// unedited.
void KeepUnsavedEditsAtEnd();

// Writes the rescue copy now, as at an end, when the map holds unsaved
// edits: before a load replaces them.
void KeepUnsavedEdits();

// A rescue copy of `bytes` for the map file `mapPath` ("<mapPath>.rescue"
// or the next free name, stored in `name`), with that file's mode, owner
// and ACL as the end's copy; for the copies that earlier runs left. 0 or
// the errno. Safe in a signal handler.
int KeepRescueCopy(const char* mapPath, const uint8_t* bytes, int size, char (&name)[PATH_MAX]);

// The name whose ".rescue" takes the copy of the map read from or saved to
// `mapName`: "stdin" for the standard streams, else the name itself.
void RescueBaseOf(std::string_view mapName, char (&base)[PATH_MAX]);
