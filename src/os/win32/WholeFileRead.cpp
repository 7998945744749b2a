// SPDX-License-Identifier: MIT
// A whole file read into memory with the counted calls, on this system.
#include "os/WholeFileRead.h"

#include <cerrno>

#include "Calls.h"

// A null path reads descriptor 0, which stays open, and regularOnly is then not looked at. Bytes
// read before an error stay in `bytes`.
WholeFileRead ReadWholeFileAt(const char* path, bool regularOnly, long limit,
                              std::vector<uint8_t>& bytes) {
  WholeFileRead out;
  bytes.clear();
  int fd = 0;
  if (path) {
    fd = CallOpen(path, O_RDONLY);
    if (fd < 0) {
      out.Error = errno;
      return out;
    }
    if (regularOnly) {
      int err = CallIsRegular(fd);
      // EINVAL means the file was examined and is not a regular one, so it sets its own flag
      // instead of Error.
      if (err == EINVAL) {
        out.NotRegular = true;
      } else {
        out.Error = err;
      }
      if (out.Error || out.NotRegular) {
        _close(fd);
        return out;
      }
    }
  }
  uint8_t buffer[16384];
  while (!out.Error && !out.TooLarge) {
    long n = CallRead(fd, buffer, sizeof buffer);
    if (n < 0) {
      out.Error = errno;
      break;
    }
    if (n == 0) break;
    // With limit 20000, a first read of 16384 leaves room for 3616; a second of 5000 adds those
    // 3616 and sets TooLarge.
    long room = limit - static_cast<long>(bytes.size());
    bytes.insert(bytes.end(), buffer, buffer + (n < room ? n : room));
    out.TooLarge = n > room;
  }
  if (path) _close(fd);
  return out;
}
