#include "map/MapFile.h"

#include <cerrno>
#include <cstring>

#include "map/MapModel.h"
#include "map/MapReading.h"
#include "os/FileErrors.h"
#include "os/FilePaths.h"
#include "os/FileReading.h"
#include "os/FileSaving.h"
#include "runtime/BoundedText.h"
#include "runtime/RunError.h"

namespace {
constexpr int ReadChunk = 4096;  // a whole map file in one read

// Bytes of the open map file, read a chunk at a time; every read is tested.
// The first run of bytes above 32 that is taken is kept, to name a first
// number that is no numeral.
struct FileSource {
  int Handle;
  std::string_view Name;  // for the stop's cause
  long Taken = 0;
  uint8_t Buffer[ReadChunk];
  long Position = 0;
  long Length = 0;
  bool AtEnd = false;
  uint8_t Run[NumeralRunLimit];
  int RunLength = 0;
  bool RunDone = false;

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
    if (Taken == MapFileSizeLimit) {
      char subject[SystemNameLimit + 1];
      NameToPath(Name, subject);
      FailFileStep(EFBIG, subject, nullptr, 162, MapTooLargeCause);
      CheckIo(StopSite::MapRead);
    }
    return Buffer[Position];
  }
  void Take() {
    uint8_t b = Buffer[Position++];
    ++Taken;
    if (RunDone) return;
    if (b > 32) {
      if (RunLength < NumeralRunLimit) Run[RunLength++] = b;
    } else {
      RunDone = RunLength > 0;  // the first run is the first number's
    }
  }
};

// Not the formatted-output functions: the rescue copy is written from a
// signal handler. The end mark after the digits is overwritten next.
int FormatNumeral(int16_t value, uint8_t* out) {
  BoundedText text{reinterpret_cast<char*>(out), sizeof "-32768"};
  text.SignedNumber(value);
  return static_cast<int>(text.Length);
}

}  // namespace

// Read into a grid of its own and published only when complete, so that a
// stop part way (a read error, a break at a FIFO) leaves the map as it was,
// edits and all, for the rescue.
void LoadMap() {
  MapRead read;
  FileSource source{};
  std::string_view name = MapFileSystemName();
  source.Name = name.empty() ? "standard input" : name;
  source.Handle = FileOpenRead(name);
  CheckIo(StopSite::MapOpen);
  if (!ReadMapFrom(source, read)) {
    NoteNotANumber(source.Name, source.Run, source.RunLength);
    RunError(106, StopSite::MapNumber);
  }
  FileCloseRead(source.Handle);
  CheckIo(StopSite::MapClose);
  PublishMapRead(read);
  NoteMapInFile(read.WaveDepth);
}

int FormatMapFile(int16_t minScore, int16_t waveDepth, uint8_t* out) {
  return FormatMapGrid(Map, minScore, waveDepth, out);
}

int FormatMapGrid(const MapGrid& grid, int16_t minScore, int16_t waveDepth, uint8_t* out) {
  int n = FormatNumeral(minScore, out);
  out[n++] = ' ';
  n += FormatNumeral(waveDepth, out + n);
  out[n++] = 13;
  out[n++] = 10;
  for (const auto& row : grid) {
    for (CellCode cell : row) out[n++] = cell;
    out[n++] = 13;
    out[n++] = 10;
  }
  return n;
}

void WriteMapFile(int16_t waveDepth) {
  uint8_t bytes[MapFileMaxSize];
  int size = FormatMapFile(MinScore, waveDepth, bytes);
  FileCreateSave(MapFileSystemName());
  CheckIo(StopSite::SaveCreate);
  FileWriteSave(bytes, size);
  CheckIo(StopSite::SaveWrite);
  FileCommitSave();
  CheckIo(StopSite::SaveCommit);
  // Standard output keeps no map: the edits are still in no file.
  if (MapFileName.Length > 0) NoteMapInFile(waveDepth);
}
