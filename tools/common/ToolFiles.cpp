#include "common/ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bool standardInput = path == "-";
  FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) return std::strerror(errno);
  bytes.clear();
  uint8_t buffer[8192];
  std::string cause;
  for (;;) {
    size_t n = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (static_cast<long>(bytes.size()) > ToolFileLimit) {
      cause = "larger than 1 MiB, so no map file";
      break;
    }
    if (n < sizeof buffer) {
      if (std::ferror(file)) cause = std::strerror(errno);
      break;
    }
  }
  if (!standardInput) std::fclose(file);
  return cause;
}
