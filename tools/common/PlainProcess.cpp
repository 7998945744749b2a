// The process's side for the tools, which have no window: standard output
// straight through the operating system, and the end hooks before exit.
#include <unistd.h>

#include <cstdlib>

#include "runtime/Process.h"

void WriteStandardOutput(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, size);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void EndProgram(int exitCode) {
  RunEndHooks();
  std::exit(exitCode);
}
