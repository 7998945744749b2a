/*
 * Reads a named file, or standard input when the path is null, into a byte vector up to a limit,
 * and reports an error, a non-regular file or an overrun in its result.
 */
#include "os/WholeFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/FileCalls.h"

WholeFileRead ReadWholeFileAt(const char* path, bool regularOnly, long limit,
                              std::vector<uint8_t>& bytes) {
  WholeFileRead out;
  bytes.clear();
  int fd = STDIN_FILENO;
  if (path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, before fstat can refuse
    // it.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0);
    do {
      fd = CallOpen(path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      out.Error = errno;
      return out;
    }
    struct stat st;
    if (regularOnly) {
      if (CallFstat(fd, &st) != 0) {
        out.Error = errno;
      } else if (!S_ISREG(st.st_mode)) {
        out.NotRegular = true;
      }
      if (out.Error || out.NotRegular) {
        close(fd);
        return out;
      }
    }
  }
  uint8_t buffer[16384];
  while (!out.Error && !out.TooLarge) {
    ssize_t n = CallRead(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.Error = errno;
      break;
    }
    if (n == 0) break;
    // With limit 100 and 90 bytes held, a read of 16 keeps 10 and sets TooLarge; a read of exactly
    // 10 goes on to look for the end.
    long room = limit - static_cast<long>(bytes.size());
    bytes.insert(bytes.end(), buffer, buffer + (n < room ? n : room));
    out.TooLarge = n > room;
  }
  if (path) close(fd);
  return out;
}
