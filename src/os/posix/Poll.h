// A backend's wait on an open file as poll(2) takes it.
#pragma once
#include <poll.h>

#include "pc/Backend.h"

inline short PollEvents(StreamWait wait) {
  return wait == StreamWait::Read ? POLLIN : POLLOUT;
}
