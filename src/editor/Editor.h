// The program's entry and the key loop.
#pragma once

#include <cstdint>
#include <string_view>

// Where every editing run begins, whatever start cells the map holds: the
// key loop puts the cursor here, with the clear brush.
constexpr int16_t LoopStartColumn = 31;
constexpr int16_t LoopStartRow = 20;

// How the first map comes: loaded from its file, a new, empty one that the
// first save puts in the file, or the level of the folder `mapFile` that
// its pack view opens.
enum class MapStart { LoadFile, NewMap, Pack };

// Banner, wait for Enter, first load of `mapFile` (any path the system
// takes), graphics, the key loop, exit code 0. For a pack, graphics and the
// pack view come before the first load.
[[noreturn]] void ProgramMain(std::string_view mapFile = "map.txt",
                              MapStart start = MapStart::LoadFile);
void EditLoop();

// Puts the map file's name in the window title, with " *" while the map
// has edits that are not in the file, and while the key loop runs the
// cursor's cell as x,y from 0: "VURN map maker - map.txt * - 31,20".
void ShowMapTitle();
// The title while the banner waits, in the desktop mode.
constexpr char PressEnterTitle[] = "VURN map maker - press Enter";

extern const char CreditLine[];  // the banner's second line, 23 characters

// Every module's state as at program start, layer by layer, the backend's
// own too: where each test, and each run of the program in one process,
// begins. A module with state resets it here.
void ResetProgram();
