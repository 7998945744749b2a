// The map grid, the brushes and the program-wide state of the editor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int MapWidth = 64;
constexpr int MapHeight = 40;
constexpr int BrushCount = 11;

// The brush numbers, in the order of the legend.
enum BrushNumber : int16_t {
  BrushClear,
  BrushBlock,
  BrushExit,
  BrushStart,
  BrushPoint,
  BrushMeater,
  BrushMonster1,
  BrushMon2,
  BrushMon3,
  BrushKey,
  BrushDoor,
};

using CellCode = uint8_t;
using MapGrid = CellCode[MapHeight][MapWidth];  // [row][column]

// The cell codes of the eleven kinds, as the map file holds them.
constexpr CellCode CodeClear = ' ';
constexpr CellCode CodeBlock = '#';
constexpr CellCode CodeExit = 'X';
constexpr CellCode CodeStart = 'S';
constexpr CellCode CodePoint = '.';
constexpr CellCode CodeMeater = '*';
constexpr CellCode CodeMonster1 = '1';
constexpr CellCode CodeMon2 = '2';
constexpr CellCode CodeMon3 = '3';
constexpr CellCode CodeKey = '$';
constexpr CellCode CodeDoor = '%';

// A text of 0 to 255 single-byte characters, kept in place.
constexpr int ShortTextLimit = 255;
struct ShortText {
  uint8_t Length = 0;
  char Chars[ShortTextLimit] = {};
  std::string_view View() const { return {Chars, Length}; }
  void Assign(std::string_view text);
};

extern MapGrid Map;
extern const CellCode BrushCodes[BrushCount];
extern int16_t CursorX;
extern int16_t CursorY;
extern int16_t Brush;
extern int16_t MinScore;
extern ShortText MapFileName;

// Of a name typed in a dialog only the first 79 characters reach the system.
constexpr std::size_t MapFileNameLimit = 79;
// Names the map's file: MapFileName takes `name`, and a name given `whole`
// (from the command line, any path the system takes) reaches the system as
// it stands, until a dialog names another file.
void NameMapFile(std::string_view name, bool whole = false);
// The name of the map's file as it reaches the system: the whole name from
// the command line, or the first 79 characters of MapFileName.
std::string_view MapFileSystemName();

// The store half of painting: the brush's code into cell (x, y), nothing
// for a brush outside 0..10. PaintCell (the map view) adds the redraw.
void StoreBrushCode(int16_t x, int16_t y, int16_t brush);

// The number of point cells (".") in the map.
int16_t CountPoints();

// The brush whose code the cell holds, or -1 for a byte of no kind.
int16_t BrushOfCode(CellCode code);

// Whether Map differs from what was last loaded or saved. A paint that
// stores the code a cell already holds changes nothing; NoteMapInFile,
// called after each load and successful save to a file, clears the mark and
// notes the second number (the wave-searching depth) that file holds.
bool MapEdited();
void NoteMapInFile(int16_t waveDepth = 0);
// Whether the map holds edits worth keeping when the program ends: as
// MapEdited, but a new map (StartNewMap) that has not been changed since it
// was made holds none.
bool MapHoldsUnsavedEdits();
// The wave-searching depth of the file last loaded or saved.
int16_t MapInFileWaveDepth();
// An empty map (every cell clear, minimal score 0) that is in no file yet:
// it counts as edited, and its file is the one MapFileName names.
void StartNewMap();
// The name (as the system saw it) of the file that the map was last loaded
// from or saved to, noted by NoteMapInFile: where the map's own file is,
// whatever name a dialog has taken since.
std::string_view MapInFileName();

// The whole program-wide state as at program start, for the tests.
void ResetMapModel();
