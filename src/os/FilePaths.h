// Names of files as the file steps hand them to the system: the usable part
// of a typed name, its folder and last part (runtime/BoundedText.h puts
// names together).
#pragma once
#include <climits>
#include <cstddef>
#include <string_view>

// The longest name handed to the system: any path it takes. How much of a
// typed name is used is the map's rule (MapFileNameLimit), not the files'.
constexpr int SystemNameLimit = PATH_MAX - 1;

// Copies the usable part of a name into a NUL-terminated buffer.
void NameToPath(std::string_view name, char (&path)[SystemNameLimit + 1]);

// The folder part of a path ("." when it has none, "/" for the root).
void DirectoryOf(const char* path, char (&dir)[PATH_MAX]);
const char* BaseOf(const char* path);

// The system's reason for an error number, without the locale machinery of
// strerror.
const char* ReasonText(int err);
