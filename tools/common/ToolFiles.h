// What the command-line tools share: reading a whole map file (or standard
// input for "-") with a cause when that fails. Their process (output, the
// end, its code) is the plain backend, platform/plain.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Map files are about 2,650 bytes; anything beyond this is no map file.
constexpr long ToolFileLimit = 1 << 20;

// Reads the file (standard input for "-") into `bytes`; returns an empty
// text, or the cause of the failure ("No such file or directory").
std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
