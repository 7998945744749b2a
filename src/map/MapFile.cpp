#include "map/MapFile.h"

#include <cstdio>

#include "map/MapModel.h"
#include "map/MapReading.h"
#include "platform/Files.h"
#include "runtime/RunError.h"

namespace {
constexpr int ReadChunk = 4096;  // a whole map file in one read

// Bytes of the open map file, read a chunk at a time; every read is tested.
struct FileSource {
  int Handle;
  uint8_t Buffer[ReadChunk];
  long Position = 0;
  long Length = 0;
  bool AtEnd = false;

  int Peek() {
    if (Position == Length) {
      if (AtEnd) return EndOfSource;
      Length = FileRead(Handle, Buffer, ReadChunk);
      CheckIo(StopSite::MapRead);
      Position = 0;
      if (Length == 0) {
        AtEnd = true;
        return EndOfSource;
      }
    }
    return Buffer[Position];
  }
  void Take() { ++Position; }
};

int FormatNumeral(int16_t value, uint8_t* out) {
  char digits[8];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(digits[i]);
  return n;
}
}  // namespace

void LoadMap() {
  FileSource source{};
  source.Handle = FileOpenRead(MapFileName.View());
  CheckIo(StopSite::MapOpen);
  if (!ReadMapFrom(source)) RunError(106, StopSite::MapNumber);
  FileCloseRead(source.Handle);
  CheckIo(StopSite::MapClose);
  NoteMapInFile();
}

int FormatMapFile(int16_t minScore, int16_t waveDepth, uint8_t* out) {
  int n = FormatNumeral(minScore, out);
  out[n++] = ' ';
  n += FormatNumeral(waveDepth, out + n);
  out[n++] = 13;
  out[n++] = 10;
  for (const auto& row : Map) {
    for (CellCode cell : row) out[n++] = cell;
    out[n++] = 13;
    out[n++] = 10;
  }
  return n;
}

void WriteMapFile(int16_t waveDepth) {
  uint8_t bytes[MapFileMaxSize];
  int size = FormatMapFile(MinScore, waveDepth, bytes);
  int handle = FileCreateSave(MapFileName.View());
  CheckIo(StopSite::SaveCreate);
  FileWriteSave(handle, bytes, size);
  CheckIo(StopSite::SaveWrite);  // the end hook drops the new file
  FileCommitSave(handle);
  CheckIo(StopSite::SaveCommit);
  NoteMapInFile();
}
