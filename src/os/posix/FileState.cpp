/*
 * Holds the program's one file state and clears it together with the file calls' own state.
 */
#include "os/FileState.h"

#include "os/posix/FileCalls.h"

FilesState FileState = {};

void ResetFiles() {
  FileState = {};
  ResetFileCalls();
}
