#include "platform/Signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/Backend.h"
#include "runtime/Process.h"

namespace {
[[maybe_unused]] long MainThread = 0;  // not known where threads have no ids (the browser)

// A signal sent to the process may reach any of its threads (the window's
// libraries start their own). The program's work runs on the main thread,
// where the signal must interrupt a waiting call, so it is passed on there.
bool PassedToMainThread([[maybe_unused]] int signal) {
#if defined(SYS_gettid) && defined(SYS_tgkill)
  long self = syscall(SYS_gettid);
  if (MainThread != 0 && self != MainThread) {
    syscall(SYS_tgkill, static_cast<long>(getpid()), MainThread, static_cast<long>(signal));
    return true;
  }
#endif
  return false;
}

void InterruptHandler(int signal) {
  int saved = errno;
  if (!PassedToMainThread(signal)) BreakPending = 1;
  errno = saved;
}

// The end hooks (a save's new file dropped, the rescue copy written), then
// the signal's own default action, so that the parent sees how it ended.
void EndHandler(int signal) {
  if (PassedToMainThread(signal)) return;
  RunEndHooks();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  raise(signal);  // pending while blocked in this handler, acted on at the unblock
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  _exit(128 + signal);
}

void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}
}  // namespace

void SetUpProcess() {
  OpenStandardDescriptors();
#ifdef SYS_gettid
  MainThread = syscall(SYS_gettid);
#endif
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  struct sigaction interrupt {};
  interrupt.sa_handler = InterruptHandler;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);  // no restart: file operations see the break

  struct sigaction end {};
  end.sa_handler = EndHandler;
  sigemptyset(&end.sa_mask);
  sigaddset(&end.sa_mask, SIGTERM);
  sigaddset(&end.sa_mask, SIGHUP);
  sigaddset(&end.sa_mask, SIGINT);
  sigaction(SIGTERM, &end, nullptr);
  struct sigaction hangup {};
  sigaction(SIGHUP, nullptr, &hangup);
  if (hangup.sa_handler != SIG_IGN) sigaction(SIGHUP, &end, nullptr);
}
