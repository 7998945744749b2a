// SPDX-License-Identifier: MIT
// Reading a file on this system: a file on a disk read as it comes; a pipe
// or the console waited for with the window alive.
#include "os/FileReading.h"

#include <cerrno>
#include <cstring>

#include "Calls.h"
#include "os/FileErrors.h"
#include "os/FileState.h"
#include "pc/Backend.h"
#include "pc/TextScreen.h"

namespace {
ReadState& Reading = FileState.Reading;

// A pipe or a device, where a read may wait.
bool DescriptorMayWait(int fd) {
  bool known;
  FileLook look = LookOfOpen(fd, known);
  return known && look.Kind != FileKind::Regular && look.Kind != FileKind::Folder;
}
}  // namespace

int FileOpenRead(std::string_view name) {
  IoError = 0;
  Reading = ReadState{};
  Reading.Fd = -1;
  if (name.empty()) {
    std::strcpy(Reading.Name, "standard input");
    Reading.Fd = 0;
    Reading.Waits = DescriptorMayWait(0);
    return 0;
  }
  char path[SystemNameLimit + 1];
  NameToPath(name, path);
  std::strcpy(Reading.Name, path);
  int fd = CallOpen(path, _O_RDONLY);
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
      BackendWaitForDescriptor(handle, StreamWait::Read);
      if (BreakPending) CheckBreak();
    }
    ++FileState.ReadCalls;
    long n = CallRead(handle, buffer, static_cast<std::size_t>(size));
    if (BreakPending) CheckBreak();
    if (n >= 0) return n;
    // A pipe whose writer has gone is at its end.
    if (errno == EPIPE && Reading.Waits) return 0;
    FailFileStep(errno, Reading.Name, nullptr);
    return 0;
  }
}

void FileCloseRead(int handle) {
  IoError = 0;
  if (handle == 0 || handle < 0) return;
  if (CallClose(handle) != 0) FailFileStep(errno, Reading.Name, nullptr);
  Reading = ReadState{};
  Reading.Fd = -1;
}
