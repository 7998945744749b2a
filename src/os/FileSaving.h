// Saving a file. Each call leaves IoError (runtime/RunError.h): 0 on
// success, else one of the program's error numbers (os/FileErrors.h),
// with its cause noted for the stop. The caller tests IoError right after.
//
// The way of saving is chosen once, at the start (os/SaveWay.h). A
// regular file (or a name that does not exist yet) is written by the safe
// writer (os/SafeWrite.h) beside it and renamed over it, so a failure
// never harms the earlier file; the new file keeps the earlier one's owner,
// group, mode, ACL and extended attributes. Where a rename would part or
// change the file (several hard links, a mount point, a folder that takes
// no new file, an owner or attributes that cannot be kept), the file is
// written in place: its earlier bytes are kept in memory and written back
// if the new ones fail, whatever step fails. Devices, pipes and the
// standard output (empty name) are written directly; a FIFO without a
// reader, or a full pipe, is waited for with the window alive.
//
// An unfinished save is undone by an end hook (runtime/Process.h), so an
// error stop, a break or a signal during a save leaves the earlier file.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/RunError.h"

void FileCreateSave(std::string_view name);
// Whether a save of `name` would find its folder: IoError 0, else the
// number and cause the save's create would give (3 for a folder on the way
// that is missing or is a file). Nothing is made. An empty name is the
// standard output, which needs no folder.
void FileCheckSaveFolder(std::string_view name);
void FileWriteSave(const uint8_t* data, long size);
void FileCommitSave();  // flush, rename into place, close
