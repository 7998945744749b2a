// The map file: a line with the minimal score and the wave-searching depth,
// then the 40 rows of 64 cell bytes, every line ended by CR LF.
#pragma once
#include <cstdint>

#include "map/MapModel.h"

// Reads the file named by MapFileName into Map and MinScore; the cursor goes
// to the last start cell read. Failures stop the program.
void LoadMap();

// Writes MinScore, waveDepth and Map to the file named by MapFileName.
void WriteMapFile(int16_t waveDepth);

// Builds the file's bytes in `out` (at least MapFileMaxSize); returns the size.
constexpr int MapFileMaxSize = 15 + 66 * 40;
int FormatMapFile(int16_t minScore, int16_t waveDepth, uint8_t* out);
// The same for any grid. Safe in a signal handler.
int FormatMapGrid(const MapGrid& grid, int16_t minScore, int16_t waveDepth, uint8_t* out);

// While LoadMap reads (it overwrites Map cell by cell, and a stop may come
// part way), the map as it stood before, with its minimal score and whether
// it held unsaved edits. False when no load is under way.
struct MapBeforeLoad {
  const MapGrid* Grid;
  int16_t MinScore;
  bool Edited;
};
bool LoadUnderWay(MapBeforeLoad& before);
void ResetMapFile();  // no load under way

// Reads a map from bytes in memory by the same rules as LoadMap, for
// programs that read the file themselves. False when the first number is no
// numeral (error 106 for LoadMap); Map, MinScore and the cursor are then
// unchanged.
bool DecodeMapFile(const uint8_t* bytes, long size);

// A map as read from a file, into a grid of the caller's.
struct MapRead {
  MapGrid* Grid;
  int16_t MinScore = 0;
  int64_t ExactScore = 0;  // the value the first number was written as
  bool HasStart = false;   // and then the last start cell read:
  int16_t StartX = 0;
  int16_t StartY = 0;
};

// The same as DecodeMapFile into `grid` alone, for programs that keep maps
// of their own; the minimal score (and the value it was written as) and the
// last start cell come back in `read`.
bool DecodeMapGrid(const uint8_t* bytes, long size, MapGrid& grid, MapRead& read);
