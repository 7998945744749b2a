// A folder's entries: their names, for the tools and the level pack that
// take a folder of maps and for the scan of the state folder, and a rename
// among them that never replaces one.
#pragma once
#include <string>
#include <vector>

// Appends the names of the folder's entries ("." and ".." left out) in the
// system's order; returns 0 or the error number of the open or the read.
int ListFolder(const char* folder, std::vector<std::string>& names);

// Renames `from` to `to` unless a file has that name (EEXIST): 0 or the
// errno.
int RenameWithoutReplacing(const char* from, const char* to);
