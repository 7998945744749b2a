// Reading a map from bytes in memory, apart from the file operations, so that
// a program can read maps with the map and runtime layers alone.
#include <cstring>

#include "map/MapFile.h"
#include "map/MapReading.h"

namespace {
struct MemorySource {
  const uint8_t* Bytes;
  long Size;
  long Position = 0;

  int Peek() const { return Position < Size ? Bytes[Position] : EndOfSource; }
  void Take() { ++Position; }
};
}  // namespace

void PublishMapRead(const MapRead& read) {
  std::memcpy(Map, read.Grid, sizeof Map);
  MinScore = read.MinScore;
  if (read.StartFound) {
    CursorX = read.StartX;
    CursorY = read.StartY;
  }
}

bool DecodeMapFile(const uint8_t* bytes, long size) {
  MemorySource source{bytes, size};
  MapRead read;
  if (!ReadMapFrom(source, read)) return false;
  PublishMapRead(read);
  return true;
}

bool DecodeMapGrid(const uint8_t* bytes, long size, MapRead& read) {
  MemorySource source{bytes, size};
  return ReadMapFrom(source, read);
}
