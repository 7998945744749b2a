// What the command-line tools share: reading a whole map file (or standard
// input for "-") with a cause when that fails, the map files of a folder,
// file names shown safely, the end of standard output, and outputs that
// never destroy an input or an earlier output. Their process (output, the
// end, its code) is the plain backend, backends/plain; what they ask of the
// system goes through os/.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "map/MapFile.h"
#include "os/FileFacts.h"

// The editor's own limit: anything beyond it is no map file.
constexpr long ToolFileLimit = MapFileSizeLimit;

// Reads the file (standard input for "-") into `bytes`; returns an empty
// text, or the cause of the failure ("No such file or directory"). With
// `regularOnly` (a folder's files) the open never waits, and what it opened
// must be a regular file.
std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                          bool regularOnly = false);

// A map file of a folder, or an entry that should be one and cannot be
// read (a link to nothing): then `Problem` says why.
struct FolderMap {
  std::string Path;
  std::string Problem;
};
// The map files of a folder: its levels in the pack's order (map/Pack.h),
// regular files or links to them whose names end in ".txt", and links that
// lead nowhere; false with the cause when the folder cannot be read.
bool MapFilesIn(const std::string& folder, std::vector<FolderMap>& files, std::string& cause);

// The exit code after standard output took everything: `code`, or
// `failure` with a line on standard error naming the cause.
int FinishStandardOutput(const char* program, int code, int failure);

// The text for an option that getopt_long refused: `arg` is the argument
// it stood in, `optopt` its option character (0 for an unknown long one);
// `flags` lists the options that take no value.
std::string UnknownOption(const char* arg, int optopt, const char* flags);

// The identity of the file at `path` (through symbolic links), or of the
// standard stream `stream` (0 input, 1 output) for "-"; false when there is
// no such file.
bool IdentityOf(const std::string& path, FileIdentity& id, int stream = 0);

// Where a picture goes when no name is given: beside the map, with
// `extension` in place of its own, when the map is a regular file in an
// ordinary folder (not under /dev, /proc or /sys); otherwise in the working
// folder, named after the map's last part (/dev/null gives null.png).
std::string DefaultOutputName(const std::string& map, const char* extension);

// A name as an output's key: absolute and lexically normal, so that two
// names of one place give one key ("-" stays "-").
std::string OutputKey(const std::string& path);

// Takes bytes as a writer makes them: 0, or the error number that ends it.
using ByteSink = std::function<int(const uint8_t* data, long size)>;

// Writes a file through `write` (which hands its bytes to the sink and
// returns an empty text or the cause) so that a failure keeps what stood
// there before: a regular file (or a new one) is written by the one safe
// writer (os/SafeWrite.h) beside its place and renamed into it, keeping the
// earlier file's mode; a device or a FIFO is written as it is. "-" is
// standard output. Returns an empty text or the cause; nothing is left
// behind.
std::string WriteOutputFile(const std::string& path,
                            const std::function<std::string(const ByteSink&)>& write);
