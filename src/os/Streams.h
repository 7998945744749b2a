// Writing to a descriptor of the process's (standard output, standard
// error, or one of the backend's): safe in a signal handler. And the wait
// on an open file (a pipe, a terminal, a FIFO) that a break ends.
#pragma once
#include <cstddef>

#include "pc/Backend.h"  // StreamWait

// Writes all `size` bytes, again after an interruption; false when the
// system refuses or takes nothing, with what was written before staying.
bool WriteAllBytes(int descriptor, const char* bytes, std::size_t size);

// Waits until the open file `fd` is ready for `wait` (an error or hang-up
// counts as ready) or a break is pending; with a negative `fd`, one short
// slice. A break that comes just before the wait ends it too.
void WaitOnStream(int fd, StreamWait wait);
