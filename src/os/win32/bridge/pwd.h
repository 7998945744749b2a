// SPDX-License-Identifier: MIT
// No user database on this system: the user's folders come from the
// environment (os/win32/Signals.cpp sets the ones the program reads).
#pragma once
#include <sys/types.h>

struct passwd {
  char* pw_name;
  char* pw_dir;
};
static inline struct passwd* getpwuid(unsigned int) {
  return 0;
}
