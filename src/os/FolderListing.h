// The names in a folder, for the tools that take a folder of maps.
#pragma once
#include <string>
#include <vector>

// Appends the names of the folder's entries ("." and ".." left out) in the
// system's order; returns 0 or the error number of the open or the read.
int ListFolder(const char* folder, std::vector<std::string>& names);
