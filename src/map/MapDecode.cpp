// Reading a map from bytes in memory, apart from the file operations, so that
// a program can read maps with the map and runtime layers alone.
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

bool DecodeMapFile(const uint8_t* bytes, long size) {
  MemorySource source{bytes, size};
  return ReadMapFrom(source);
}

bool DecodeMapGrid(const uint8_t* bytes, long size, MapGrid& grid, MapRead& read) {
  MemorySource source{bytes, size};
  read = MapRead{&grid};
  return ReadMapInto(source, read);
}
