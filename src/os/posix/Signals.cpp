#include "os/Signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "pc/Backend.h"
#include "runtime/Process.h"

namespace {
[[maybe_unused]] long MainThread = 0;  // not known where threads have no ids (the browser)

// The signals whose default action ends the process and that end the
// program after its end hooks. SIGINT (a break), SIGPIPE and SIGXFSZ
// (ignored) are set up apart; the real-time signals are added at run time.
const int EndingSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGIO,     SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,    SIGABRT,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// What each signal did before the program set it up, handed the signal
// after the end hooks when it was a handler of its own.
struct sigaction Earlier[NSIG];

// Room for the handler when the fault is a stack overflow.
alignas(16) char HandlerStack[64 * 1024];

bool IsFaultSignal(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGTRAP || signal == SIGSYS;
}

// A fault is the thread's own and cannot be passed on: the instruction
// would only fault again.
bool IsFault(int signal, const siginfo_t* info) {
  return IsFaultSignal(signal) && info && info->si_code > 0;
}

bool IsHandler(const struct sigaction& action) {
  if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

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
void EndHandler(int signal, siginfo_t* info, void* context) {
  if (!IsFault(signal, info) && PassedToMainThread(signal)) return;
  RunEndHooks();
  const struct sigaction& earlier = Earlier[signal];
  if (IsHandler(earlier)) {
    sigaction(signal, &earlier, nullptr);
    if (earlier.sa_flags & SA_SIGINFO)
      earlier.sa_sigaction(signal, info, context);
    else
      earlier.sa_handler(signal);
  }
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

// A signal ignored at start stays ignored, and one that a library handles
// stays its own; a fault, which ends the process whoever handles it, gets
// the hooks first.
void HandleEnding(int signal, const struct sigaction& end) {
  struct sigaction found {};
  if (sigaction(signal, nullptr, &found) != 0) return;
  bool ours = (found.sa_flags & SA_SIGINFO) && found.sa_sigaction == EndHandler;
  if (!ours) {  // a second set-up (the tests run many programs) keeps the first one's
    bool ignored = !(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN;
    if (ignored && signal != SIGTERM) return;
    if (IsHandler(found) && !IsFaultSignal(signal) && signal != SIGTERM) return;
    Earlier[signal] = found;
    if (ignored) Earlier[signal].sa_handler = SIG_DFL;  // SIGTERM ends as by default
  }
  sigaction(signal, &end, nullptr);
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

  stack_t alternate{};
  alternate.ss_sp = HandlerStack;
  alternate.ss_size = sizeof HandlerStack;
  sigaltstack(&alternate, nullptr);

  struct sigaction end {};
  end.sa_sigaction = EndHandler;
  end.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&end.sa_mask);
  for (int signal : EndingSignals) sigaddset(&end.sa_mask, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&end.sa_mask, signal);
  sigaddset(&end.sa_mask, SIGINT);
  for (int signal : EndingSignals) HandleEnding(signal, end);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) HandleEnding(signal, end);
}

namespace {
struct HoldState {
  volatile std::sig_atomic_t Depth;
  sigset_t Previous;  // the mask before the outermost hold
};
HoldState Hold = {};
}  // namespace

void HoldSignals() {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  if (Hold.Depth == 0) Hold.Previous = previous;
  Hold.Depth = Hold.Depth + 1;
}

void ReleaseSignals() {
  if (Hold.Depth == 0) return;
  Hold.Depth = Hold.Depth - 1;
  if (Hold.Depth == 0) sigprocmask(SIG_SETMASK, &Hold.Previous, nullptr);
}
