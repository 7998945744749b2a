// A whole file of bounded size read into memory, for the tools that check
// and draw map files. The reads are counted calls (os/FileCalls.h).
#pragma once
#include <cstdint>
#include <vector>

struct WholeFileRead {
  int Error = 0;            // the error number of the open or a read, or 0
  bool NotRegular = false;  // regular files only were asked for, and it is none
  bool TooLarge = false;    // the file holds more than the limit
};

// Reads the file at `path` (standard input for null) into `bytes`, at most
// `limit` of them. With `regularOnly` the open never waits (on a FIFO
// without a writer, a device) and the descriptor opened is checked to be a
// regular file: what the name leads to at the open, not before it.
WholeFileRead ReadWholeFileAt(const char* path, bool regularOnly, long limit,
                              std::vector<uint8_t>& bytes);
