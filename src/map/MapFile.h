// The map file: a line with the minimal score and the wave-searching depth,
// then the 40 rows of 64 cell bytes, every line ended by CR LF.
#pragma once
#include <cstdint>

#include "map/MapModel.h"

// Reads the file named by MapFileName into Map and MinScore; the cursor goes
// to the last start cell read. Failures stop the program; so does a read
// that would take more than MapFileSizeLimit bytes (an endless device, a
// megabyte of blanks), with error 162 and MapTooLargeCause.
void LoadMap();

// Map files are about 2,650 bytes; anything beyond this is no map file.
constexpr long MapFileSizeLimit = 1 << 20;
constexpr char MapTooLargeCause[] = "larger than 1 MiB, so no map file";

// Writes MinScore, waveDepth and Map to the file named by MapFileName.
void WriteMapFile(int16_t waveDepth);

// Builds the file's bytes in `out` (at least MapFileMaxSize); returns the size.
constexpr int MapFileMaxSize = 15 + 66 * 40;
int FormatMapFile(int16_t minScore, int16_t waveDepth, uint8_t* out);
// The same for any grid. Safe in a signal handler.
int FormatMapGrid(const MapGrid& grid, int16_t minScore, int16_t waveDepth, uint8_t* out);

// Reads a map from bytes in memory by the same rules as LoadMap, for
// programs that read the file themselves. False when the first number is no
// numeral (error 106 for LoadMap); Map, MinScore and the cursor are then
// unchanged.
bool DecodeMapFile(const uint8_t* bytes, long size);

// The same into a map read of the caller's (map/MapReading.h: the grid, the
// minimal score and the value it was written as, the last start cell), for
// programs that keep maps of their own; Map, MinScore and the cursor stay
// as they are.
struct MapRead;
bool DecodeMapGrid(const uint8_t* bytes, long size, MapRead& read);
