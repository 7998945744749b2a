// SPDX-License-Identifier: MIT
#include "os/FileState.h"

#include "os/FileCalls.h"

// Shared by reading and saving; resetting assigns in place, so references into it stay valid.
FilesState FileState = {};

void ResetFiles() {
  FileState = {};
  ResetFileCalls();
}
