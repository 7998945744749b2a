// SPDX-License-Identifier: MIT
// poll for the file steps: on this system files, the console and pipes
// are read and written as they come, so a descriptor counts as ready; no
// descriptor at all is a plain wait.
#pragma once
#define POLLIN 0x001
#define POLLOUT 0x004
#define POLLERR 0x008
#define POLLHUP 0x010

struct pollfd {
  int fd;
  short events;
  short revents;
};
#ifdef __cplusplus
extern "C"
#endif
    int
    poll(struct pollfd* fds, unsigned long count, int timeoutMs);
