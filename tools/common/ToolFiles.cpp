#include "common/ToolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

std::string NameForText(std::string_view name) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (c < 32 || c == 127) {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int FinishStandardOutput(const char* program, int code, int failure) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno));
  return failure;
}

std::string UnknownOption(const char* arg, int optopt, const char* flags) {
  // A known option that fails can only be a long one given a value.
  if (optopt && std::strchr(flags, optopt))
    return std::string("option '") + arg + "' takes no value";
  if (optopt) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  return std::string("unknown option '") + arg + "'";
}

bool IdentityOf(const std::string& path, FileIdentity& id, int standardFd) {
  struct stat st;
  if ((path == "-" ? fstat(standardFd, &st) : stat(path.c_str(), &st)) != 0) return false;
  id = {st.st_dev, st.st_ino, S_ISREG(st.st_mode)};
  return true;
}

namespace {
// Folders whose entries are the system's, not the user's files.
bool SystemFolder(const std::filesystem::path& folder) {
  char resolved[PATH_MAX];
  if (!realpath(folder.empty() ? "." : folder.string().c_str(), resolved)) return true;
  std::string_view f = resolved;
  for (std::string_view top : {"/dev", "/proc", "/sys"})
    if (f == top || (f.starts_with(top) && f[top.size()] == '/')) return true;
  return false;
}
}  // namespace

std::string DefaultOutputName(const std::string& map, const char* extension) {
  std::filesystem::path path(map);
  struct stat st;
  if (stat(map.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !SystemFolder(path.parent_path()))
    return path.replace_extension(extension).string();
  std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") name = "map";
  return name.replace_extension(extension).string();
}

bool SameOutput(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return a == b;
  std::error_code error;
  auto normal = [&](const std::string& p) {
    return std::filesystem::absolute(p, error).lexically_normal();
  };
  if (normal(a) == normal(b)) return true;
  FileIdentity ia, ib;
  return IdentityOf(a, ia) && IdentityOf(b, ib) && ia == ib;
}

namespace {
std::string Cause() {
  return std::strerror(errno);
}

// Writes into an open stream and closes it; the cause of the first failure.
std::string WriteAndClose(FILE* file, const std::function<std::string(FILE*)>& write, bool sync) {
  errno = 0;
  std::string cause = write(file);
  if (cause.empty() && std::fflush(file) != 0) cause = Cause();
  if (cause.empty() && sync && fsync(fileno(file)) != 0) cause = Cause();
  if (std::fclose(file) != 0 && cause.empty()) cause = Cause();
  return cause;
}
}  // namespace

std::string WriteOutputFile(const std::string& path,
                            const std::function<std::string(FILE*)>& write) {
  if (path == "-") {
    errno = 0;
    std::string cause = write(stdout);
    if (cause.empty() && std::fflush(stdout) != 0) cause = Cause();
    return cause;
  }
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, a FIFO: written as it is, never replaced or removed.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Cause();
    return WriteAndClose(file, write, false);
  }
  // The place of the file itself, also when the name is a symbolic link.
  std::string target = path;
  char resolved[PATH_MAX];
  if (exists && realpath(path.c_str(), resolved)) target = resolved;
  std::filesystem::path place(target);
  std::string folder = place.parent_path().empty() ? "." : place.parent_path().string();
  std::string stem = (place.parent_path() / ("." + place.filename().string() + ".")).string();
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // On Linux the new file has no name until it is complete, so that an end
  // part way (a break, a kill) leaves nothing behind.
  int fd = -1;
  bool unnamed = false;
  std::string temporary;
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) == 0) {
    fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed = fd >= 0;
  }
#endif
  if (fd < 0) {
    temporary = stem + "XXXXXX";
    fd = mkostemp(temporary.data(), O_CLOEXEC);
  }
  if (fd < 0) {
    // A folder that takes no new file: the earlier file written in place.
    if (exists && (errno == EACCES || errno == EPERM) && access(path.c_str(), W_OK) == 0) {
      FILE* file = std::fopen(path.c_str(), "wb");
      if (!file) return Cause();
      return WriteAndClose(file, write, true);
    }
    return Cause();
  }
  std::string cause;
  if (fchmod(fd, mode) != 0) cause = Cause();
  FILE* file = cause.empty() ? fdopen(fd, "wb") : nullptr;
  if (!file) {
    if (cause.empty()) cause = Cause();
    close(fd);
    fd = -1;
  } else {
    // Kept open past the close of the stream for the link below.
    fd = unnamed ? dup(fd) : -1;
    cause = WriteAndClose(file, write, true);
    if (unnamed && fd < 0 && cause.empty()) cause = Cause();
  }
  if (cause.empty() && unnamed) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned n = 0; temporary.empty(); ++n) {
      std::string name = stem + std::to_string(getpid()) + "-" + std::to_string(n);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temporary = name;
      else if (errno != EEXIST || n > 1000)
        break;
    }
    if (temporary.empty()) cause = Cause();
  }
  if (fd >= 0) close(fd);
  if (cause.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) cause = Cause();
  if (!cause.empty() && !temporary.empty()) unlink(temporary.c_str());
  return cause;
}
