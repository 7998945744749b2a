// Child processes of the tests, all started one way: StartChild forks, and
// RunChild runs a child to its end and collects how it ended and what it
// wrote. A child runs a body of the test (often the program on the headless
// twin) or, through ExecProgram, a built program.
#pragma once
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// How a child ended: its exit code or the signal, and both output streams.
struct ChildEnd {
  int ExitCode = -1;  // -1 when a signal ended it
  int Signal = 0;     // the signal that ended it, 0 when it exited
  std::string Stdout;
  std::string Stderr;
};

// Forks a child that gets `deathSignal` when the test process ends, however
// that ends, and runs `body`: a body that returns exits 0, a stop of the
// program on the headless twin exits with its code. Returns the child's pid
// (-1 when fork fails).
pid_t StartChild(const std::function<void()>& body, int deathSignal = SIGKILL);

// Runs `body` in a child with `input` on its standard input (then closed)
// and both output streams collected (the twin's output goes to them too),
// and waits for its end. `meanwhile`, if given, runs in the parent with the
// child's pid while the child runs, e.g. to signal it.
ChildEnd RunChild(const std::function<void()>& body,
                  const std::function<void(pid_t)>& meanwhile = {}, const std::string& input = "");

// For a child's body: becomes `program` with `args` after its name (the
// file's last part); exits 127 when it cannot.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args);

// A built program run to its end: RunChild of ExecProgram.
ChildEnd RunProgramFile(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input = "");

// The wait status of waitpid as an end (the output streams left empty).
ChildEnd EndOfStatus(int status);

// Becomes the unprivileged user nobody (65534) in a child; false when the
// system refuses.
bool BecomeNobody();
constexpr uid_t NobodyId = 65534;
