#include "map/MapFile.h"

#include <cstdio>

#include "map/MapModel.h"
#include "map/NumberRule.h"
#include "map/RunError.h"
#include "platform/Files.h"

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
      CheckIo(SegMapFile, __LINE__);
      Position = 0;
      if (Length == 0) {
        AtEnd = true;
        return EndOfSource;
      }
    }
    return Buffer[Position];
  }
  void Take() { ++Position; }

  // One byte as the grid reads it: the end of the file yields 26, each time.
  uint8_t ReadByte() {
    int b = Peek();
    if (b == EndOfSource) return 26;
    Take();
    return static_cast<uint8_t>(b);
  }

  // Up to and including the next CR, and an LF right behind it; a 26 or the
  // end of the file stops the skip and stays unread.
  void SkipLine() {
    for (;;) {
      int b = Peek();
      if (b == EndOfSource || b == 26) return;
      Take();
      if (b == 13) {
        if (Peek() == 10) Take();
        return;
      }
    }
  }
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
  CheckIo(SegMapFile, __LINE__);
  int16_t score;
  if (!ReadNumber(source, score)) RunError(106, SegMapFile, __LINE__);
  MinScore = score;
  source.SkipLine();
  for (int16_t y = 0; y < MapHeight; ++y) {
    for (int16_t x = 0; x < MapWidth; ++x) {
      CellCode code = source.ReadByte();
      Map[y][x] = code;
      if (code == 'S') {
        CursorX = x;
        CursorY = y;
      }
    }
    source.ReadByte();
    source.ReadByte();
  }
  FileCloseRead(source.Handle);
  CheckIo(SegMapFile, __LINE__);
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
  CheckIo(SegMapFile, __LINE__);
  FileWriteSave(handle, bytes, size);
  if (IoError != 0) {
    int number = IoError;
    FileAbortSave(handle);
    RunError(number, SegMapFile, __LINE__);
  }
  FileCommitSave(handle);
  CheckIo(SegMapFile, __LINE__);
}
