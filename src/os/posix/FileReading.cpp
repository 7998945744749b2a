/*
 * Reads one file or the standard input at a time, with its state in the shared FileState.Reading:
 * opening resets it, reading goes by its Waits and Name, closing a file clears it. Each of the
 * three steps sets IoError to 0 first and reports a failure through FailFileStep.
 */
#include "os/FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/FileErrors.h"
#include "os/FileState.h"
#include "os/posix/FileCalls.h"
#include "pc/Backend.h"
#include "pc/TextScreen.h"

namespace {
ReadState& Reading = FileState.Reading;

// A pipe, a terminal or another device, where a read may wait.
bool DescriptorMayWait(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 &&
         (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}
}  // namespace

int FileOpenRead(std::string_view name) {
  IoError = 0;
  Reading = ReadState{};
  Reading.Fd = -1;
  if (name.empty()) {
    std::strcpy(Reading.Name, "standard input");
    Reading.Fd = STDIN_FILENO;
    Reading.Waits = DescriptorMayWait(STDIN_FILENO);
    return STDIN_FILENO;
  }
  char path[SystemNameLimit + 1];
  NameToPath(name, path);
  std::strcpy(Reading.Name, path);
  // Not blocking, so that a FIFO without a writer is waited for with the
  // window alive (at the first read) rather than inside the open.
  int fd;
  do {
    fd = CallOpen(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR && !BreakPending);
  if (BreakPending) CheckBreak();
  if (fd < 0) {
    FailFileStep(errno, path, path);
    return -1;
  }
  Reading.Fd = fd;
  Reading.Waits = DescriptorMayWait(fd);
  return fd;
}

long FileRead(int handle, uint8_t* buffer, long size) {
  IoError = 0;
  for (;;) {
    if (Reading.Waits) {
      // A named file is opened without blocking, so the waiting happens here, where a break can
      // end it.
      BackendWaitForDescriptor(handle, StreamWait::Read);
      if (BreakPending) CheckBreak();
    }
    ++FileState.ReadCalls;
    ssize_t n = CallRead(handle, buffer, static_cast<std::size_t>(size));
    if (BreakPending) CheckBreak();
    if (n >= 0) return n;
    // With Waits, nothing to read yet leads back to the wait above; without it the loop would
    // spin, so the error is reported.
    if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && Reading.Waits)) continue;
    FailFileStep(errno, Reading.Name, nullptr);
    // The end of the file gives 0 too; IoError tells the two apart.
    return 0;
  }
}

void FileCloseRead(int handle) {
  IoError = 0;
  if (handle == STDIN_FILENO || handle < 0) return;
  // On Linux an interrupted close has already released the descriptor, so EINTR is no failure.
  if (CallClose(handle) != 0 && errno != EINTR) FailFileStep(errno, Reading.Name, nullptr);
  Reading = ReadState{};
  Reading.Fd = -1;
}
