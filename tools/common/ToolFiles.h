// What the command-line tools share: reading a whole map file (or standard
// input for "-") with a cause when that fails, file names shown safely, the
// end of standard output, and outputs that never destroy an input or an
// earlier output. Their process (output, the end, its code) is the plain
// backend, backends/plain.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Map files are about 2,650 bytes; anything beyond this is no map file.
constexpr long ToolFileLimit = 1 << 20;

// Reads the file (standard input for "-") into `bytes`; returns an empty
// text, or the cause of the failure ("No such file or directory").
std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// The exit code after standard output took everything: `code`, or
// `failure` with a line on standard error naming the cause.
int FinishStandardOutput(const char* program, int code, int failure);

// The text for an option that getopt_long refused: `arg` is the argument
// it stood in, `optopt` its option character (0 for an unknown long one);
// `flags` lists the options that take no value.
std::string UnknownOption(const char* arg, int optopt, const char* flags);

// A file as the system knows it, whatever name or link leads to it.
struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool Regular = false;  // a regular file, not a device, FIFO or folder
  bool operator==(const FileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode;
  }
};
// The identity of the file at `path` (through symbolic links), or of the
// given descriptor for "-"; false when there is no such file.
bool IdentityOf(const std::string& path, FileIdentity& id, int standardFd = 0);

// Where a picture goes when no name is given: beside the map, with
// `extension` in place of its own, when the map is a regular file in an
// ordinary folder (not under /dev, /proc or /sys); otherwise in the working
// folder, named after the map's last part (/dev/null gives null.png).
std::string DefaultOutputName(const std::string& map, const char* extension);

// The same name for two files: equal after making them absolute and
// lexically normal, or one file on disk.
bool SameOutput(const std::string& a, const std::string& b);

// Writes a file through `write` (which returns an empty text or the cause)
// so that a failure keeps what stood there before: a regular file (or a new
// one) is written beside its place and renamed into it, keeping the earlier
// file's mode; a device or a FIFO is written as it is. "-" is standard
// output. Returns an empty text or the cause; nothing is left behind.
std::string WriteOutputFile(const std::string& path,
                            const std::function<std::string(FILE*)>& write);
