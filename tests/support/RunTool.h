// Runs a built program in a child process with arguments and standard
// input, and collects its exit code, standard output and standard error.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

struct ToolResult {
  int ExitCode = -1;  // -1 when a signal ended it
  std::string Stdout;
  std::string Stderr;
};

// Unlike RunChild, it makes both output pipes non-blocking and empties each as far as it goes per
// round; the process is reaped only after both streams have ended.
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "") {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading its input
  int in[2], out[2], err[2];
  // A failed pipe gives the default result, whose ExitCode of -1 looks like an end by signal.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // The copies made by dup2 lack the close-on-exec flag and survive execv, while the original
    // ends vanish there; a leftover in[1] would keep the program's input from ending.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ToolResult result;
  size_t written = 0;
  int inFd = in[1];
  if (input.empty()) close(inFd), inFd = -1;
  // With these flags an empty pipe makes read return -1, which stops the inner loops without
  // marking the stream as ended; only 0 does that.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  if (inFd >= 0) fcntl(inFd, F_SETFL, O_NONBLOCK);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    // Built anew each round, so that revents is zero if poll fails.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    poll(fds, inFd >= 0 ? 3 : 2, 1000);
    char buffer[4096];
    ssize_t n;
    if (outOpen && fds[0].revents) {
      while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.Stdout.append(buffer, n);
      if (n == 0) outOpen = false;
    }
    if (errOpen && fds[1].revents) {
      while ((n = read(err[0], buffer, sizeof buffer)) > 0) result.Stderr.append(buffer, n);
      if (n == 0) errOpen = false;
    }
    if (inFd >= 0 && fds[2].revents) {
      n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) close(inFd), inFd = -1;
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
