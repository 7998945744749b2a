// SPDX-License-Identifier: MIT
// The counted calls of the file steps on this system (os/FileCalls.h says
// how a test makes one fail): descriptors of the C library over the
// system's handles, names in UTF-8 turned to UTF-16, files always in binary
// mode and never inherited. Each returns -1 (or an errno) with errno set.
#pragma once
#include <fcntl.h>
#include <io.h>

#include <cstddef>
#include <cstdint>

#include "os/FileCalls.h"
#include "os/SaveWay.h"

// What the system says of a file: its kind, its one permission, its names.
struct FileLook {
  FileKind Kind = FileKind::Other;
  bool ReadOnly = false;
  long Links = 1;
  long long Size = 0;
};

int CallOpen(const char* path, int flags, int mode = 0);
long CallRead(int fd, void* buffer, std::size_t size);
long CallWrite(int fd, const void* data, std::size_t size);
long CallPread(int fd, void* buffer, std::size_t size, long long offset);
long CallPwrite(int fd, const void* data, std::size_t size, long long offset);
int CallFsync(int fd);
int CallClose(int fd);
int CallFtruncate(int fd, long long length);
// The file that `path` names (links followed) or that `fd` is.
int CallLookAt(const char* path, FileLook& look);
int CallLookAtOpen(int fd, FileLook& look);
// 0 when the open file is a regular file on a disk, EINVAL when it is not,
// else the errno of the look.
int CallIsRegular(int fd);
// Whether the file may be opened to read: 0 or the errno.
int CallMayRead(const char* path);
// The open file made read-only when `mode` gives no one the right to write.
int CallSetMode(int fd, unsigned mode);
// Over an existing file through ReplaceFileW (which keeps the replaced
// file's attributes, ACL and streams), else a move written through.
int CallRename(const char* from, const char* to);
// A rename that refuses (EEXIST) to replace a file of the new name.
int CallRenameNoReplace(const char* from, const char* to);

// Uncounted, for the steps that undo a failed one: when they fail too,
// nothing is left to do.
long WriteAtDirect(int fd, const void* data, std::size_t size, long long offset);
void FlushDirect(int fd);
// The same look, uncounted, for the steps that undo or report.
FileLook LookOfOpen(int fd, bool& known);
