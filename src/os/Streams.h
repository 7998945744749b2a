// The process's own streams as a backend uses them: its standard output and
// error written whole, and a wait on an open file (a pipe, a terminal, a
// FIFO) that a break ends.
#pragma once
#include <cstddef>

#include "pc/Backend.h"  // StreamWait

// Writes the bytes to standard output (1) or standard error (2), as much as
// the stream takes.
void WriteToStream(int stream, const char* bytes, std::size_t size);

// Waits until the open file `fd` is ready for `wait` (an error or hang-up
// counts as ready) or a break is pending; with a negative `fd`, one short
// slice. A break that comes just before the wait ends it too.
void WaitOnStream(int fd, StreamWait wait);
