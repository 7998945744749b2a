// A child process watched to its end: exit code or signal, and both of its
// output streams. For the tests of how the program ends (signals, rescue
// copies, causes on standard error).
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

struct ChildEnd {
  int ExitCode = -1;  // -1 when a signal ended it
  int Signal = 0;     // the signal that ended it, 0 when it exited
  std::string Stdout;
  std::string Stderr;
};

// Runs `body` in a child process (the headless twin's output echoed to the
// real streams). `meanwhile`, if given, runs in the parent with the child's
// pid while the child runs, e.g. to signal it. A body that returns exits 0;
// one that ends the program exits with its code.
ChildEnd RunChild(const std::function<void()>& body,
                  const std::function<void(pid_t)>& meanwhile = {});

// Becomes the unprivileged user nobody (65534) in a child; false when the
// system refuses.
bool BecomeNobody();
constexpr uid_t NobodyId = 65534;
