// What the program needs of the process: its standard output written
// through the operating system, and its end with an exit code.
#pragma once
#include <cstddef>

void WriteStandardOutput(const char* bytes, std::size_t size);
[[noreturn]] void EndProgram(int exitCode);

// Opens the window (or the headless twin). Run first, before anything else:
// without a display the program says so on standard error and ends with 1.
void OpenPlatform();
