// The files that keeping the work needs beyond the safe writer: the private
// state folder, reading a copy whole, claiming and removing one,
// and the look of a map file that a rescue copy takes.
#pragma once
#include <climits>
#include <cstdint>

#include "os/SafeWrite.h"

// Whether `path` is a folder of this user, which it then closes to others
// (0700): no one else's folder, nor a file, is a place for private copies.
bool OwnPrivateFolder(const char* path);

// Whether anything (a link too) has the name.
bool NameTaken(const char* path);

// Reads up to `limit` bytes of a regular file into `bytes`, never waiting:
// opened without blocking and without following a link, its type checked
// on the open file. 0 and the size read, NotRegularFile for a FIFO, a
// device, a folder or a socket, or the errno of the open.
constexpr int NotRegularFile = -2;
int ReadWholeFile(const char* path, uint8_t* bytes, long limit, long& size);

void RemoveFile(const char* path);

// Renames `from` to `to`, which one caller alone can do: 0, or the errno
// (ENOENT when another took `from` first).
int ClaimFile(const char* from, const char* to);

// Appends `text` and a newline to the private file `path` (made 0600 when
// missing), never through a link and never waiting. Safe in a signal handler.
void AppendLine(const char* path, const char* text);

// Whether the folder of the file `path` is an ordinary place for a copy
// beside it: false for a device, a socket, or a file in the system's
// device, process or kernel folders (/dev, /proc, /sys). Safe in a signal
// handler.
bool OrdinaryPlaceBeside(const char* path);

// The look that a copy of the file takes: the file's mode, owner and
// attributes when it is a regular file, else the owner's alone (0600).
SafeLook LookOfFile(const char* path);
