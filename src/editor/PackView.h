// The pack view: every level of a folder (map/Pack.h) as a small picture of
// its cells with its name and a mark for what vurnmap-lint says of it, four
// by four on a page of the graphics screen; and going between the levels of
// the map's folder from the editor.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/MapModel.h"

// The editor's keys for the pack: each a key without a character, so 0 and
// then these codes, which no other key gives.
constexpr uint8_t PackViewCode = 152;       // Alt+Up
constexpr uint8_t PreviousLevelCode = 155;  // Alt+Left
constexpr uint8_t NextLevelCode = 157;      // Alt+Right

// The view's own keys beside the arrows, by their scan codes after the 0.
constexpr uint8_t ScanHome = 71, ScanPageUp = 73, ScanEnd = 79, ScanPageDown = 81, ScanDelete = 83;

constexpr int PackColumns = 4, PackRows = 4;
constexpr int PackPageSize = PackColumns * PackRows;

// What lint says of a level, as its mark shows.
enum class LevelMark : uint8_t { Clean, Warning, Error, Unreadable };

struct PackLevel {
  std::string Name;  // inside the folder
  LevelMark Mark = LevelMark::Clean;
  std::string Finding;  // the first finding, or why the file cannot be read
  MapGrid Grid = {};
};

// How the view ended.
enum class PackEnd : uint8_t { Back, Open, Quit };

// Runs the pack view of `folder` (graphics mode on) with the level named
// `current` chosen, until Enter or a click opens a level (Open; its path in
// `opened`), Esc goes back to the map (Back; only when `mapOpen`) or q ends
// the program (Quit). The map in memory is the level `current` when
// `mapOpen`: its mark shows its unsaved edits.
PackEnd RunPackView(const std::string& folder, std::string_view current, bool mapOpen,
                    std::string& opened);

// The pack view from the editor's key: the folder of the map's file, the
// map's level chosen. Opens the level chosen (asking first when the map
// holds edits) and redraws; true when the program is to end.
bool PackViewFromEditor();

// The previous (step -1) or next (+1) level of the map's folder, in the
// pack's order, opened as the pack view opens one; nothing at either end.
void StepLevel(int step);

// Opens the level file `path` in the editor. When the map holds unsaved
// edits, asks first on the text screen: Y saves them (the map's minimal
// score and the file's depth kept), N keeps them in the rescue copy as a
// load does, Esc stays (false: nothing opened). Redraws the screen.
bool OpenLevel(const std::string& path);

// For the tests and the bench: reads the folder as the view does at each
// look (each level read and checked again only when its file changed) and
// draws the view's page of level `chosen`.
void LookAtPack(const std::string& folder);
void DrawPackView(int chosen);
const std::vector<PackLevel>& PackLevelsSeen();
long PackLevelChecks();  // how many times a level was read and checked

void ResetPackView();
