// File services. Each call leaves IoError (runtime/RunError.h): 0 on
// success, else one of the program's error numbers (2, 3, 4, 5, 101, 150,
// 152, 162), and on a failure notes its cause in words for the stop
// (NoteStopCause: the file's name and the system's reason). The caller tests
// IoError right after the call, as every file step is tested.
//
// A pipe, a terminal or a FIFO may make a step wait (for a partner, for
// input, for room): the program then waits in the backend
// (BackendWaitForDescriptor), so that the window stays alive and a break
// ends the program there as anywhere else.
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
// harms the earlier file; the new file keeps the earlier one's owner, group
// and mode, and on Linux it has no name until it is complete. Where the
// rename would refuse or change the save (several hard links, a mount
// point, a folder that takes no new file, an owner that cannot be kept) the
// file is written in place instead: its earlier bytes are kept in memory
// and written back if the new ones fail part way. Devices, pipes and the
// standard output (empty name) are written directly.
int FileCreateSave(std::string_view name);
void FileWriteSave(int handle, const uint8_t* data, long size);
void FileCommitSave(int handle);  // flush, rename into place, close
void FileAbortSave(int handle);   // drop the new file; earlier file stands
// An unfinished save is also undone by an end hook (runtime/Process.h), so
// an error stop, a break or a signal during a save leaves the earlier file.

// Writes a whole file as a save is written (a new file, flushed, renamed
// over `path`), for the copy kept at the program's end. Safe to call from a
// signal handler. Returns null on success, else the system's reason.
const char* FileWriteCopy(const char* path, const uint8_t* data, long size);

void ResetFiles();  // no save in progress, counters at 0

// Counters of system calls, for the benchmarks.
extern long FileReadCalls;
extern long FileWriteCalls;
