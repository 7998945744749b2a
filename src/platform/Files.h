// File services. Each call leaves IoError (runtime/RunError.h): 0 on
// success, else one of the program's error numbers (2, 3, 4, 5, 101, 150,
// 152, 162). The caller tests it right after the call, as every file step
// is tested.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/RunError.h"

// Opens a file for reading; an empty name is the standard input, which
// FileCloseRead leaves open. Returns a handle (-1 after a failure).
int FileOpenRead(std::string_view name);
// Reads up to `size` bytes; returns the count, 0 at the end of the file.
long FileRead(int handle, uint8_t* buffer, long size);
void FileCloseRead(int handle);

// Starts a save. A regular file (or a name that does not exist yet) gets a
// new file beside it that FileCommitSave renames over it, so a failure never
// harms the earlier file; devices, pipes and the standard output (empty
// name) are written directly.
int FileCreateSave(std::string_view name);
void FileWriteSave(int handle, const uint8_t* data, long size);
void FileCommitSave(int handle);  // flush, rename into place, close
void FileAbortSave(int handle);   // drop the new file; earlier file stands
// A save's new file is also dropped by an end hook (runtime/Process.h), so
// an error stop, a break or a signal during a save leaves the earlier file.

void ResetFiles();  // no save in progress, counters at 0

// Counters of system calls, for the benchmarks.
extern long FileReadCalls;
extern long FileWriteCalls;
