#include "map/MapModel.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "map/MapFile.h"

MapGrid Map;
const CellCode BrushCodes[BrushCount] = {' ', '#', 'X', 'S', '.', '*', '1', '2', '3', '$', '%'};
int16_t CursorX = 0;
int16_t CursorY = 0;
int16_t Brush = 0;
int16_t MinScore = 0;
ShortText MapFileName;

namespace {
MapGrid FileMap;  // the map as it stands in its file, for MapEdited
int16_t FileWaveDepth = 0;
char FileName[PATH_MAX];  // MapInFileName
std::size_t FileNameLength = 0;
char WholeName[PATH_MAX];  // the name from the command line, while it names the file
std::size_t WholeNameLength = 0;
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
  return -1;
}

bool MapEdited() {
  return std::memcmp(Map, FileMap, sizeof Map) != 0;
}

void NameMapFile(std::string_view name, bool whole) {
  MapFileName.Assign(name);
  WholeNameLength = whole ? std::min(name.size(), sizeof WholeName - 1) : 0;
  std::memcpy(WholeName, name.data(), WholeNameLength);
}

std::string_view MapFileSystemName() {
  // A name assigned to MapFileName since is no longer the whole one's.
  std::string_view whole(WholeName, WholeNameLength);
  if (WholeNameLength > 0 && whole.substr(0, ShortTextLimit) == MapFileName.View()) return whole;
  return MapFileName.View().substr(0, MapFileNameLimit);
}

void NoteMapInFile(int16_t waveDepth) {
  std::memcpy(FileMap, Map, sizeof Map);
  FileWaveDepth = waveDepth;
  std::string_view name = MapFileSystemName();
  FileNameLength = name.size();
  std::memcpy(FileName, name.data(), FileNameLength);
}

std::string_view MapInFileName() {
  return {FileName, FileNameLength};
}

int16_t MapInFileWaveDepth() {
  return FileWaveDepth;
}

void StartNewMap() {
  NoteMapInFile();
  std::memset(Map, BrushCodes[BrushClear], sizeof Map);
  std::memset(FileMap, 0, sizeof FileMap);  // no file holds it yet
  MinScore = 0;
}

void ResetMapModel() {
  std::memset(Map, 0, sizeof Map);
  std::memset(FileMap, 0, sizeof FileMap);
  FileNameLength = 0;
  FileWaveDepth = 0;
  WholeNameLength = 0;
  ResetMapFile();
  CursorX = CursorY = Brush = MinScore = 0;
  MapFileName = ShortText{};
}
