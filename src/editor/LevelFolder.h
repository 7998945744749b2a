// The user's level folder, where the editor started from the desktop works
// when no file is named: $XDG_DATA_HOME/vurnmap, by default
// ~/.local/share/vurnmap. Made on first use and given the sample level.
#pragma once
#include <climits>

#include "editor/Editor.h"

struct LevelFolderStart {
  char Folder[PATH_MAX];   // empty when no folder can be named
  char MapFile[PATH_MAX];  // the file to start on
  MapStart Start;
  // Why the folder is no place to work in (another user's folder, or a
  // link of theirs at map.txt), or null; RefusedName names what was refused.
  const char* Refused;
  char RefusedName[PATH_MAX];
};

// The folder named by the environment: the user's data folder for vurnmap
// (UserDataFolder, os/Folders.h). False when no home can be named.
bool LevelFolderPath(char (&folder)[PATH_MAX]);

// The sample level as installed: beside the program (`programPath`'s folder,
// then ../share/vurnmap/map.txt, or whatever relative data folder the build
// was given), else under the install prefix the program was built for.
// False when none is there.
bool FindSampleLevel(const char* programPath, char (&sample)[PATH_MAX]);

// Makes the level folder (and the folders above it) when missing and works
// in it: its map.txt, which gets a copy of `sample` (null: none found) when
// it has none; without either, a new map named map.txt. A folder that
// cannot be made or entered is said on standard error in one line, and the
// start is then a new map of that folder's map.txt, which stops at the start
// saying why (its folder is checked then). A folder of another user, or a
// link of another user's at map.txt, is refused (`Refused`): the start stops
// with error 5. A folder of the user's that others may write in is narrowed
// to the user alone.
LevelFolderStart EnterLevelFolder(const char* folder, const char* sample);
