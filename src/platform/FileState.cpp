/*
 * Defines the shared file state and clears it, without closing descriptors still open.
 */
#include "platform/FileState.h"

#include "platform/FileCalls.h"

FilesState FileState = {};

void ResetFiles() {
  FileState = {};
  ResetFileCalls();
}
