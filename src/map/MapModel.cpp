/*
 * Keeps the map being edited next to a second copy of it as its file holds it, and tells unsaved
 * edits by comparing the two. Loading, saving and starting a new map all go through NoteMapInFile,
 * which copies the grid and notes the file's name; the name must therefore be set with NameMapFile
 * before that call.
 */
#include "map/MapModel.h"

#include <algorithm>
#include <climits>
#include <cstring>

MapGrid Map;
// Indexed by BrushNumber, so the order must follow that enum; StoreBrushCode and BrushOfCode both
// rely on it.
const CellCode BrushCodes[BrushCount] = {CodeClear, CodeBlock,  CodeExit,     CodeStart,
                                         CodePoint, CodeMeater, CodeMonster1, CodeMon2,
                                         CodeMon3,  CodeKey,    CodeDoor};
int16_t CursorX = 0;
int16_t CursorY = 0;
int16_t Brush = 0;
int16_t MinScore = 0;
ShortText MapFileName;

namespace {
// The map as it stands in its file (for MapEdited), that file's name and
// second number; and the name from the command line, while it names the file.
struct InFileState {
  MapGrid Map;
  int16_t WaveDepth = 0;
  char Name[PATH_MAX];
  std::size_t NameLength = 0;
  char WholeName[PATH_MAX];
  std::size_t WholeNameLength = 0;
  bool New = false;  // a new map that no file holds yet
};
InFileState InFile;
}  // namespace

void ShortText::Assign(std::string_view text) {
  Length = static_cast<uint8_t>(text.size() > ShortTextLimit ? ShortTextLimit : text.size());
  for (int i = 0; i < Length; ++i) Chars[i] = text[i];
}

void StoreBrushCode(int16_t x, int16_t y, int16_t brush) {
  if (brush >= 0 && brush < BrushCount) Map[y][x] = BrushCodes[brush];
}

int16_t CountPoints() {
  int16_t count = 0;
  for (const auto& row : Map)
    for (CellCode cell : row)
      if (cell == BrushCodes[BrushPoint]) ++count;
  return count;
}

int16_t BrushOfCode(CellCode code) {
  for (int16_t b = 0; b < BrushCount; ++b)
    if (BrushCodes[b] == code) return b;
  // A short file leaves 26 in the cells it does not reach, which ends up here.
  return -1;
}

bool MapEdited() {
  return std::memcmp(Map, InFile.Map, sizeof Map) != 0;
}

bool MapHoldsUnsavedEdits() {
  if (!InFile.New) return MapEdited();
  // MapEdited is true for a new map from the start, so cells are held against the clear code
  // instead.
  for (const auto& row : Map)
    for (CellCode cell : row)
      if (cell != BrushCodes[BrushClear]) return true;
  return false;
}

void NameMapFile(std::string_view name, bool whole) {
  MapFileName.Assign(name);
  InFile.WholeNameLength = whole ? std::min(name.size(), sizeof InFile.WholeName - 1) : 0;
  std::memcpy(InFile.WholeName, name.data(), InFile.WholeNameLength);
}

std::string_view MapFileSystemName() {
  // A name assigned to MapFileName since is no longer the whole one's.
  std::string_view whole(InFile.WholeName, InFile.WholeNameLength);
  // MapFileName keeps at most 255 characters, so a whole name of 300 still counts while its first
  // 255 match.
  if (!whole.empty() && whole.substr(0, ShortTextLimit) == MapFileName.View()) return whole;
  return MapFileName.View().substr(0, MapFileNameLimit);
}

void NoteMapInFile(int16_t waveDepth) {
  std::memcpy(InFile.Map, Map, sizeof Map);
  InFile.WaveDepth = waveDepth;
  InFile.New = false;
  std::string_view name = MapFileSystemName();
  InFile.NameLength = name.size();
  std::memcpy(InFile.Name, name.data(), InFile.NameLength);
}

std::string_view MapInFileName() {
  return {InFile.Name, InFile.NameLength};
}

int16_t MapInFileWaveDepth() {
  return InFile.WaveDepth;
}

void StartNewMap() {
  // Must come first: it clears New and copies the old grid, which the lines below then override.
  NoteMapInFile();
  std::memset(Map, BrushCodes[BrushClear], sizeof Map);
  // No brush has code 0, so every cell differs and MapEdited holds.
  std::memset(InFile.Map, 0, sizeof InFile.Map);  // no file holds it yet
  InFile.New = true;
  MinScore = 0;
}

void ResetMapModel() {
  std::memset(Map, 0, sizeof Map);
  CursorX = CursorY = Brush = MinScore = 0;
  MapFileName = ShortText{};
  InFile = {};
}
