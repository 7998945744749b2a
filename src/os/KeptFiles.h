// The files that keeping the work needs beyond the safe writer: the private
// state folder, its listing, reading a copy whole, claiming and removing one,
// and the look of a map file that a rescue copy takes.
#pragma once
#include <climits>
#include <cstdint>

#include "os/SafeWrite.h"

// Makes `path` and each missing folder on the way, private (0700) as they
// are made, and checks that it is a folder of this user, closing it to
// others. 0, the errno of the failed step, or NotOwnFolder.
constexpr int NotOwnFolder = -1;
int MakePrivateFolder(char (&path)[PATH_MAX]);

// Calls `each` with the name of every entry of the folder but "." and "..",
// in the system's order. False when the folder cannot be read.
bool ListFolder(const char* folder, void (*each)(const char* name, void* context), void* context);

// Reads up to `limit` bytes of a file into `bytes`, without following a
// link: 0 and the size read, or the errno of the open.
int ReadWholeFile(const char* path, uint8_t* bytes, long limit, long& size);

void RemoveFile(const char* path);

// The look that a copy of the file takes: the file's mode, owner and
// attributes when it is a regular file, else the owner's alone (0600).
SafeLook LookOfFile(const char* path);
