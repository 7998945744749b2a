#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "os/Streams.h"
#include "os/posix/Poll.h"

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
