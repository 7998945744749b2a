/*
 * Writes a whole buffer to a descriptor, resuming after short writes and signals and failing on
 * anything else.
 */
#include "os/Streams.h"

#include <unistd.h>

#include <cerrno>

bool WriteAllBytes(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(descriptor, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
