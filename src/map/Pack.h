// A level pack: the map files of one folder, in an order of their own. The
// levels are the folder's regular files whose names end in ".txt" (but the
// pack file), in the order of their names (a run of digits by its value, so
// level100.txt follows level99.txt; the rest byte by byte); a pack file ("pack.txt",
// one file name a line) puts the levels it names first, in its order, and
// the others follow in name order. The editor's pack view, vurnmap-lint
// and vurnmap-render all take a folder's levels from here.
#pragma once
#include <string>
#include <vector>

constexpr char PackFileName[] = "pack.txt";

// The folder's levels, as names inside it; 0, or the errno when the folder
// cannot be read. A pack file that cannot be read is taken as none.
int PackLevels(const char* folder, std::vector<std::string>& names);

// The names as the pack file's lines, each ended by CR LF.
std::string PackFileText(const std::vector<std::string>& names);

// Writes the pack file of `folder` through the one safe writer, with the
// mode of the one it replaces; 0 or the errno.
int WritePackOrder(const char* folder, const std::vector<std::string>& names);

// The first of level01.txt, level02.txt, ... (level100.txt after 99) that
// names no file of the folder.
std::string NextFreeLevelName(const char* folder);

// `folder` and `name` joined with a "/".
std::string InFolder(const std::string& folder, const std::string& name);
