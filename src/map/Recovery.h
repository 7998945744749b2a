// Recovery copies: while the map holds unsaved edits, a copy of it is kept
// in the state folder ($XDG_STATE_HOME/vurnmap, by default
// ~/.local/state/vurnmap; the folder 0700, the copies 0600), written a
// second after the first change that is not in it yet and only when the map
// differs from what it holds, so that a crash, a kill or a power cut loses
// at most the last second. It is written while the program waits for a key.
//
// A copy is named after the map's file (its absolute path, each '/' as '%',
// then the process id and ".recovery") and starts with a few lines naming
// the process and the file; the map file's bytes follow. It goes away at
// every end that leaves no unsaved edits and once its edits are in a
// rescue copy. A copy whose process has ended becomes a rescue copy beside
// its map at the next start of the editor (on any map), which says so on
// standard error; a copy whose process still runs is left alone.
#pragma once
#include <cstdint>

// Run once at the program's entry, after KeepUnsavedEditsAtEnd: finds the
// state folder, turns the copies of ended runs into rescues and starts
// keeping this run's copy.
void KeepRecoveryCopies();

// The lines that the start said on standard error about the copies it
// turned into rescues ("" when none), for a screen that shows them too.
const char* RecoveryNotes();

// Drops this run's copy; for the end, once the edits are in a rescue copy
// or there are none. Safe in a signal handler.
void DropRecoveryCopy();

// A rescue copy written into the state folder, for a map whose own folder
// cannot take it: the bytes under the first free rescue name made from
// `mapPath` (made absolute, each '/' as '%'). Returns the path written, or
// null. Safe in a signal handler.
const char* KeepRescueInStateFolder(const char* mapPath, const uint8_t* bytes, long size);

// The state folder in use ("" when there is none), for the tests.
const char* RecoveryFolder();

void ResetRecovery();  // no copy kept, as at start
