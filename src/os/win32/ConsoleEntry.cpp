// SPDX-License-Identifier: MIT
// The entry of the command-line tools on this system: the arguments as
// the system passed them (UTF-16), handed to the program in UTF-8.
#include "Entry.h"

extern "C" int wmain(int argc, wchar_t** argv) {
  return RunProgramMain(argc, argv, nullptr);
}
