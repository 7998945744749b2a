/*
 * Forks the tests' child processes, feeds and drains their standard streams through pipes, and
 * turns the wait status into an exit code or a signal. RunProgramFile passes ExecProgram as a body
 * to RunChild, which starts it through StartChild. One poll loop serves the three pipes until both
 * outputs have closed, and only then is the child waited for.
 */
#include "support/ChildEnd.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "backends/headless/Headless.h"

pid_t StartChild(const std::function<void()>& body, int deathSignal) {
  pid_t parent = getpid();
  // Buffered output not flushed here would be copied into the child and could appear twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The signal covers only a parent that dies after this call; comparing the parent's pid next
  // catches one that died earlier.
  prctl(PR_SET_PDEATHSIG, deathSignal);
  if (getppid() != parent) _exit(127);  // the test process has gone already
  try {
    body();
    _exit(0);
  } catch (const HeadlessExit& e) {
    _exit(e.Code & 0xFF);
  }
}

ChildEnd RunChild(const std::function<void()>& body, const std::function<void(pid_t)>& meanwhile,
                  const std::string& input) {
  std::signal(SIGPIPE, SIG_IGN);  // a child that stops reading its input
  int in[2], out[2], err[2];
  // The copies made by dup2 lose the close-on-exec flag, so the standard streams survive
  // ExecProgram.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    std::abort();
  pid_t pid = StartChild([&] {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // Only the three remain, so that standard input ends when the parent's
    // end is closed.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    HeadlessEchoStdout = true;
    HeadlessEchoStderr = true;
    body();
  });
  if (pid < 0) std::abort();
  // While the parent held a write end itself, its reads would never see the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Nothing is read until this returns, so a child that fills a pipe stays blocked meanwhile.
  if (meanwhile) meanwhile(pid);

  ChildEnd end;
  std::size_t written = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a large input could hang both sides, with the child itself stuck on a
    // full output pipe.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
  std::string* text[2] = {&end.Stdout, &end.Stderr};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // poll ignores a negative descriptor, so a closed input drops out.
    fds[2].fd = inFd;
    if (poll(fds, 3, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        text[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (inFd >= 0 && fds[2].revents) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  // The child closed both outputs before taking all its input; the rest is dropped.
  if (inFd >= 0) close(inFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ChildEnd how = EndOfStatus(status);
  end.ExitCode = how.ExitCode;
  end.Signal = how.Signal;
  return end;
}

void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0: the whole name is kept.
  std::string name = program.substr(program.rfind('/') + 1);
  std::vector<char*> argv{name.data()};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

ChildEnd RunProgramFile(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input) {
  return RunChild([&] { ExecProgram(program, args); }, {}, input);
}

ChildEnd EndOfStatus(int status) {
  ChildEnd end;
  if (WIFEXITED(status)) end.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.Signal = WTERMSIG(status);
  return end;
}

bool BecomeNobody() {
  // setuid comes last, since it gives up the privilege that the other two need.
  return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0;
}
