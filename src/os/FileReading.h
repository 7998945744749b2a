// Reading a file. Each call leaves IoError (runtime/RunError.h): 0 on
// success, else one of the program's error numbers (os/FileErrors.h),
// with its cause noted for the stop. The caller tests IoError right after.
//
// A pipe, a terminal or a FIFO may make a read wait: the program then waits
// in the backend (BackendWaitForDescriptor), so that the window stays alive
// and a break ends the program there as anywhere else.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/RunError.h"

// Opens a file for reading; an empty name is the standard input, which
// FileCloseRead leaves open. Returns a handle (-1 after a failure).
int FileOpenRead(std::string_view name);
// Reads up to `size` bytes; returns the count, 0 at the end of the file.
long FileRead(int handle, uint8_t* buffer, long size);
void FileCloseRead(int handle);
