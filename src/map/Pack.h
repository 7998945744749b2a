// A level pack: the map files of one folder, in an order of their own. The
// levels are the folder's regular files whose names end in ".txt" (but the
// pack file), in the order of their names (a run of digits by its value, so
// level100.txt follows level99.txt; the rest byte by byte); a pack file ("pack.txt",
// one file name a line) puts the levels it names first, in its order, and
// the others follow in name order. Links that lead nowhere are levels too,
// to be shown as unreadable. The editor's pack view, vurnmap-lint
// and vurnmap-render all take a folder's levels from here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr char PackFileName[] = "pack.txt";

// A level of a folder: its name there, and why it cannot be read when it is
// a link that leads to no file (empty for the others, which are regular
// files or links to them).
struct LevelEntry {
  std::string Name;
  std::string Problem;
  bool operator==(const LevelEntry&) const = default;
};

// The folder's levels; 0, or the errno when the folder cannot be read. A
// pack file that cannot be read is taken as none.
int PackLevels(const char* folder, std::vector<LevelEntry>& levels);

// A level file's bytes (at most 1 MiB; a map file is about 2,650), read
// without waiting on a FIFO put in its place: 0, or the errno (EFBIG when
// larger, EISDIR when it is no regular file).
int ReadLevelFile(const char* path, std::vector<uint8_t>& bytes);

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
