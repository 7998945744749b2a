// The folder the program works in, and what a start looks at there: a
// folder entered, made the user's alone, and the names and small files in it.
#pragma once
#include <cstdint>

// Works in `path` from now on, as the current folder: 0 or the errno.
int EnterFolder(const char* path);

// The current folder made the user's alone as far as writing goes: it must
// be the user's own (else EPERM), and anyone else's permission to write in
// it is taken away. 0 or the errno.
int KeepFolderOwn();

// What a name is, a link not followed; `othersLink` says, for a link, that
// another user owns it.
enum class NameKind { Nothing, File, Link, Other };
NameKind LookAtName(const char* path, bool* othersLink = nullptr);

// A regular file (through links).
bool IsRegularFile(const char* path);

// Reads up to `limit` bytes of the file `path` into `buffer` with the
// counted calls: the count, or minus the errno of the failed step.
long ReadSmallFile(const char* path, uint8_t* buffer, long limit);
