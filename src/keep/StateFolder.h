// The state folder, where the recovery copies live and where a rescue copy
// goes when its map's own folder cannot take it: $XDG_STATE_HOME/vurnmap,
// by default ~/.local/state/vurnmap, 0700 and the user's own. A map's name
// there is its absolute path with each '/' as '%'.
#pragma once
#include <climits>

// Finds (and makes) the folder, and notes the working folder that relative
// map names lead from. False when there is none: StateFolderWhy says why.
bool FindStateFolder();

// The folder in use ("" when there is none), and why there is none.
const char* StateFolder();
const char* StateFolderWhy();

// `name` made absolute against the working folder noted at the start.
// False when it does not fit.
bool AbsoluteName(const char* name, char (&out)[PATH_MAX]);

// The state folder's name for the map file `mapPath`: the folder, '/', and
// the absolute path as one file name (the end of a long one kept). False
// when there is no folder or it does not fit.
bool StateNameOf(const char* mapPath, char (&out)[PATH_MAX]);

void ResetStateFolder();  // no folder, as at start
