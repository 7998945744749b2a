// Opening the platform. The process side (standard output, the end of the
// program) is declared in runtime/Process.h and implemented by each backend.
#pragma once
#include "runtime/Process.h"

// Opens the window (or the headless twin). Run first, before anything else:
// without a display the program says so on standard error and ends with 1.
void OpenPlatform();
