#include "map/MapModel.h"

#include <cstring>

#include "map/MapFile.h"

MapGrid Map;
const CellCode BrushCodes[BrushCount] = {CodeClear, CodeBlock,  CodeExit,     CodeStart,
                                         CodePoint, CodeMeater, CodeMonster1, CodeMon2,
                                         CodeMon3,  CodeKey,    CodeDoor};
int16_t CursorX = 0;
int16_t CursorY = 0;
int16_t Brush = 0;
int16_t MinScore = 0;
ShortText MapFileName;

namespace {
constexpr int FileNameLimit = 79;  // what of a name reaches the system
// The map as it stands in its file (for MapEdited) and that file's name.
struct InFileState {
  MapGrid Map;
  char Name[FileNameLimit];
  int NameLength = 0;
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
  return -1;
}

bool MapEdited() {
  return std::memcmp(Map, InFile.Map, sizeof Map) != 0;
}

void NoteMapInFile() {
  std::memcpy(InFile.Map, Map, sizeof Map);
  InFile.NameLength = MapFileName.Length < FileNameLimit ? MapFileName.Length : FileNameLimit;
  std::memcpy(InFile.Name, MapFileName.Chars, static_cast<std::size_t>(InFile.NameLength));
}

std::string_view MapInFileName() {
  return {InFile.Name, static_cast<std::size_t>(InFile.NameLength)};
}

void ResetMapModel() {
  std::memset(Map, 0, sizeof Map);
  CursorX = CursorY = Brush = MinScore = 0;
  MapFileName = ShortText{};
  InFile = {};
}
