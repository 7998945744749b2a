#include "os/Streams.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "os/posix/Poll.h"
#include "pc/Backend.h"

void WriteToStream(int stream, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(stream == 2 ? STDERR_FILENO : STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The interrupt is let in only inside the wait, so that one arriving just
// before it is seen instead of leaving the wait to sleep on.
void WaitOnStream(int fd, StreamWait wait) {
  sigset_t interrupt, outside;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &outside);
  if (fd < 0) {
    timespec slice{0, 100 * 1000 * 1000};
    if (!BreakPending) ppoll(nullptr, 0, &slice, &outside);
  } else {
    pollfd p{fd, PollEvents(wait), 0};
    while (!BreakPending && ppoll(&p, 1, nullptr, &outside) < 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &outside, nullptr);
}
