// SPDX-License-Identifier: MIT
// The programs' own main (compiled under the name VurnProgramMain) called
// with their arguments in UTF-8.
#pragma once

int VurnProgramMain(int argc, char** argv);

// Converts the arguments and runs the program; `extra`, when given, is one
// more argument after the program's name (the desktop's start).
int RunProgramMain(int argc, wchar_t** argv, const char* extra);
