// LoadMap on arbitrary file contents, read from an in-memory file. The
// result must match the plain model of the format (first number, rest of
// the line skipped, 40 rows of 64 bytes and two dropped, 26 past the end),
// an invalid first number must stop with error 106, and what loaded must
// come back unchanged through FormatMapFile.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzModel.h"
#include "backends/headless/Headless.h"
#include "map/MapFile.h"
#include "map/MapModel.h"

namespace {
int MemoryFile = -1;
char MemoryFileName[32];

void Store(const uint8_t* data, std::size_t size) {
  if (ftruncate(MemoryFile, 0) != 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(MemoryFile, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

// LoadMap's exit code on the headless twin, 0 when it returned. A stop
// leaves the file open, as the program ends there; here it is closed.
int Load() {
  MapFileName.Assign(MemoryFileName);
  HeadlessStdout.clear();
  int nextFd = open("/dev/null", O_RDONLY);  // the number that LoadMap's open will get
  if (nextFd < 0) std::abort();
  close(nextFd);
  int code = HeadlessRun([] { LoadMap(); });
  struct stat opened, memory;
  if (code != 0 && fstat(nextFd, &opened) == 0 && fstat(MemoryFile, &memory) == 0 &&
      opened.st_ino == memory.st_ino && opened.st_dev == memory.st_dev)
    close(nextFd);
  return code;
}

MapGrid Expected;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MemoryFile = memfd_create("map", 0);
  if (MemoryFile < 0) std::abort();
  std::snprintf(MemoryFileName, sizeof MemoryFileName, "/proc/self/fd/%d", MemoryFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Store(data, size);
  CursorX = 31;
  CursorY = 20;
  MinScore = 4321;
  int code = Load();

  NumberOutcome first = ModelReadNumber(data, size);
  if (!first.Valid) {
    static const char Message[] = "Runtime error 106 at ";
    if (code != 106 || HeadlessStdout.size() < sizeof Message - 1 ||
        std::memcmp(HeadlessStdout.data(), Message, sizeof Message - 1) != 0)
      std::abort();
    return 0;
  }
  if (code != 0 || MinScore != first.Value) std::abort();

  // The rest of the first line: up to and including a CR, and an LF behind
  // it; a 26 or the end stops the skip.
  std::size_t at = first.Consumed;
  while (at < size && data[at] != 26) {
    if (data[at++] == 13) {
      if (at < size && data[at] == 10) ++at;
      break;
    }
  }
  int cursorX = 31, cursorY = 20;
  for (int y = 0; y < MapHeight; ++y) {
    for (int x = 0; x < MapWidth; ++x) {
      uint8_t b = at < size ? data[at++] : 26;
      Expected[y][x] = b;
      if (b == 'S') cursorX = x, cursorY = y;
    }
    at += 2;
  }
  if (std::memcmp(Map, Expected, sizeof Map) != 0 || CursorX != cursorX || CursorY != cursorY)
    std::abort();

  // Written as the editor writes it and loaded again: the same map.
  uint8_t bytes[MapFileMaxSize];
  int16_t waveDepth = static_cast<int16_t>(size * 40503u);
  int length = FormatMapFile(MinScore, waveDepth, bytes);
  if (length < 5 + 66 * 40 || length > MapFileMaxSize) std::abort();
  Store(bytes, static_cast<std::size_t>(length));
  int16_t score = MinScore;
  if (Load() != 0 || MinScore != score || std::memcmp(Map, Expected, sizeof Map) != 0) std::abort();
  return 0;
}
