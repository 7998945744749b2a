// A rescue copy: a map's bytes written as "<name>.rescue" beside its file,
// or under the first free name of "<name>.rescue.1", "<name>.rescue.2", ...
// so that an earlier rescue is never replaced. It has the map file's mode,
// owner and ACL where they can be kept, and is never open to more people
// than the map file. Every function here is safe in a signal handler.
#pragma once
#include <climits>
#include <cstdint>
#include <string_view>

// The standard input under one of its names (/dev/stdin, /dev/fd/N,
// /proc/self/fd/N, or the empty name): no folder to put a copy in.
bool IsStandardStream(std::string_view name);

// The name whose ".rescue" takes the copy of the map read from or saved to
// `mapName`: "stdin" for the standard streams, else the name itself.
void RescueBaseOf(std::string_view mapName, char (&base)[PATH_MAX]);

// Writes `bytes` under the first free rescue name made from `base`, with
// the look of the map file `mapPath` ("" for none: the owner's alone). The
// name written, or tried last, is left in `name`. 0 or the errno.
int WriteRescueCopy(const char* base, const char* mapPath, const uint8_t* bytes, int size,
                    char (&name)[PATH_MAX]);

// The same for the map file `mapPath`, beside it and with its look.
int KeepRescueCopy(const char* mapPath, const uint8_t* bytes, int size, char (&name)[PATH_MAX]);

// A rescue copy in the state folder (keep/StateFolder.h), for a map whose own
// folder cannot take it. The path written, or null.
const char* KeepRescueInStateFolder(const char* mapPath, const uint8_t* bytes, long size);

void ResetRescueCopy();  // no writer open, as at start
