// SPDX-License-Identifier: MIT
// The process's own streams on this system. A pipe or the console is read
// and written as it comes, the call itself waiting; a partner not there yet
// is waited for in short slices, a break ending them.
#include "os/Streams.h"

#include <io.h>
#include <windows.h>

#include "pc/Backend.h"

bool WriteAllBytes(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    unsigned part = size > 0x10000000 ? 0x10000000 : static_cast<unsigned>(size);
    int n = _write(descriptor, bytes, part);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void WaitOnStream(int fd, StreamWait) {
  if (fd < 0 && !BreakPending) Sleep(100);
}
