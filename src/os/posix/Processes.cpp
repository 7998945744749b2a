/*
 * Identifies a run of the program by process id, start time and boot id, and tells later whether
 * that same run is still going. The id alone is not enough, since the system gives it out again
 * after a process ends or the machine restarts. ThisRun takes the three values, and RunStillRuns
 * compares them with what the system says now.
 */
#include "os/Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/FilePaths.h"
#include "runtime/BoundedText.h"

namespace {
// Reads a small file of the system's whole ("" when it cannot).
void ReadSystemFile(const char* path, char* out, std::size_t size) {
  out[0] = '\0';
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n = read(fd, out, size - 1);
  close(fd);
  out[n > 0 ? n : 0] = '\0';
}

// The start time of a process (field 22 of /proc/PID/stat), 0 when unknown;
// `ended` is set for a process that has ended but not been reaped.
unsigned long long StartOf(long pid, bool& ended) {
  ended = false;
  char name[PATH_MAX];
  BoundedText path{name, sizeof name};
  path.Add("/proc/");
  path.SignedNumber(pid);
  path.Add("/stat");
  char buffer[1024];
  ReadSystemFile(name, buffer, sizeof buffer);
  // The command name in parentheses may itself hold spaces and parentheses, so counting starts
  // after the last one: in "42 (a) b) S 1" field 3 is "S".
  const char* at = std::strrchr(buffer, ')');
  if (!at) return 0;
  ++at;
  for (int field = 3; field <= 22; ++field) {
    while (*at == ' ') ++at;
    if (field == 3) ended = *at == 'Z' || *at == 'X';
    if (field == 22) return std::strtoull(at, nullptr, 10);
    while (*at && *at != ' ') ++at;
  }
  return 0;
}

void ReadBootId(char (&boot)[64]) {
  ReadSystemFile("/proc/sys/kernel/random/boot_id", boot, sizeof boot);
  for (char* c = boot; *c; ++c)
    if (*c == '\n' || *c == ' ') *c = '\0';
}
bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  // Signal 0 only tests for the process; EPERM means it exists but belongs to someone else.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
}  // namespace

RunIdentity ThisRun() {
  RunIdentity run;
  run.Pid = static_cast<long>(getpid());
  bool ended;
  run.Start = StartOf(run.Pid, ended);
  ReadBootId(run.Boot);
  return run;
}

bool RunStillRuns(const RunIdentity& run) {
  if (!ProcessRuns(run.Pid)) return false;
  char boot[64];
  ReadBootId(boot);
  // A boot id that could not be read is "" and decides nothing; only two known, different ones
  // prove a restart.
  if (run.Boot[0] && boot[0] && std::strcmp(run.Boot, boot) != 0) return false;
  bool ended;
  unsigned long long now = StartOf(run.Pid, ended);
  if (ended) return false;
  // An unknown start time (0) on either side leaves the run counted as running, so only a proven
  // difference says it is gone.
  return !(run.Start && now && run.Start != now);
}

void WorkingFolder(char (&out)[PATH_MAX]) {
  if (!getcwd(out, sizeof out)) out[0] = '\0';
}
