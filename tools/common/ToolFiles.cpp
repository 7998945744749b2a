/*
 * Turns the names a tool is given into bytes, folder listings and finished outputs, and hands
 * failures back as text, where an empty text means success. Reading and listing pass through to
 * the os and map layers and translate their results into causes. Writing picks one of three ways:
 * standard output, a stream for devices, or a safe writer that works beside the target and is
 * committed only once everything has been written. In each way the caller's `write` function
 * pushes its bytes through a sink and learns of a failure from the sink's nonzero return.
 */
#include "common/ToolFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "map/Pack.h"
#include "os/SafeWrite.h"
#include "os/WholeFileRead.h"

namespace {
std::string Cause(int err) {
  return std::strerror(err);
}
}  // namespace

std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, bool regularOnly) {
  WholeFileRead read =
      ReadWholeFileAt(path == "-" ? nullptr : path.c_str(), regularOnly, ToolFileLimit, bytes);
  if (read.Error) return Cause(read.Error);
  if (read.NotRegular) return "no regular file (it changed after the folder was read)";
  if (read.TooLarge) return MapTooLargeCause;
  return "";
}

bool MapFilesIn(const std::string& folder, std::vector<FolderMap>& files, std::string& cause) {
  std::vector<LevelEntry> levels;
  if (int err = PackLevels(folder.c_str(), levels)) {
    cause = Cause(err);
    return false;
  }
  // Entries with a problem stay in the list, in their place, so that the caller can report them.
  for (const LevelEntry& level : levels)
    files.push_back({InFolder(folder, level.Name), level.Problem});
  return true;
}

int FinishStandardOutput(const char* program, int code, int failure) {
  // The flush brings out failures of bytes still buffered; ferror catches a write that failed
  // earlier, which a clean flush would not show.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno));
  return failure;
}

// `optopt` is tested before strchr because strchr finds the terminating zero when asked for
// character 0. With flags "jhV", "--json=1" arrives with optopt 'j' and is said to take no value.
std::string UnknownOption(const char* arg, int optopt, const char* flags) {
  // A known option that fails can only be a long one given a value.
  if (optopt && std::strchr(flags, optopt))
    return std::string("option '") + arg + "' takes no value";
  // Only the refused letter is named, since one argument can hold several short options, as in
  // "-jx".
  if (optopt) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  return std::string("unknown option '") + arg + "'";
}

bool IdentityOf(const std::string& path, FileIdentity& id, int stream) {
  return path == "-" ? IdentityOfStandardStream(stream, id) : IdentityOfPath(path.c_str(), id);
}

namespace {
// Names are UTF-8 here, whatever code page the system gives narrow text.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Folders whose entries are the system's, not the user's files.
bool SystemFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // Links are resolved first, so a link into /dev counts as well. A folder that cannot be resolved
  // is treated as a system one, which sends the output to the working folder.
  std::string resolved = TextOf(std::filesystem::canonical(folder.empty() ? "." : folder, error));
  if (error) return true;
  std::string_view f = resolved;
  // The equality test comes first and keeps the index in range. "/dev/shm" matches through the
  // slash at index 4, "/devices" does not.
  for (std::string_view top : {"/dev", "/proc", "/sys"})
    if (f == top || (f.starts_with(top) && f[top.size()] == '/')) return true;
  return false;
}
}  // namespace

std::string DefaultOutputName(const std::string& map, const char* extension) {
  std::filesystem::path path = PathOf(map);
  FileIdentity id;
  if (IdentityOfPath(map.c_str(), id) && id.Kind == FileKind::Regular &&
      !SystemFolder(path.parent_path()))
    return TextOf(path.replace_extension(extension));
  std::filesystem::path name = path.filename();
  // A name such as "maps/" has an empty last part, which would leave nothing to put the extension
  // on.
  if (name.empty() || name == "." || name == "..") name = "map";
  return TextOf(name.replace_extension(extension));
}

std::string OutputKey(const std::string& path) {
  if (path == "-") return path;
  std::error_code error;
  // This works on the text alone, so the file need not exist yet: "a/../b.png" and "b.png" give
  // the same key.
  return TextOf(std::filesystem::absolute(PathOf(path), error).lexically_normal());
}

namespace {
// Bytes gathered into blocks before they go to the writer's sink.
constexpr long BlockBytes = 1 << 16;

// Writes through `write` into a stream of the C library (standard output,
// a device); the cause of the first failure.
std::string WriteToStream(FILE* file, const std::function<std::string(const ByteSink&)>& write) {
  std::string cause = write([file](const uint8_t* data, long size) {
    // A short fwrite need not set errno; clearing it first and falling back to EIO keeps a failure
    // from being returned as 0.
    errno = 0;
    if (std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size))
      return 0;
    return errno != 0 ? errno : EIO;
  });
  if (cause.empty() && std::fflush(file) != 0) cause = Cause(errno);
  return cause;
}

std::string WriteThroughStream(const char* path,
                               const std::function<std::string(const ByteSink&)>& write) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return Cause(errno);
  std::string cause = WriteToStream(file, write);
  // The file is closed in every case, but an earlier cause is kept over one from closing.
  if (std::fclose(file) != 0 && cause.empty()) cause = Cause(errno);
  return cause;
}
}  // namespace

std::string WriteOutputFile(const std::string& path,
                            const std::function<std::string(const ByteSink&)>& write) {
  if (path == "-") return WriteToStream(stdout, write);
  FileIdentity id;
  bool exists = IdentityOfPath(path.c_str(), id);
  // A device, a FIFO: written as it is, never replaced or removed.
  if (exists && id.Kind != FileKind::Regular) return WriteThroughStream(path.c_str(), write);
  // The place of the file itself, also when the name is a symbolic link.
  std::string target = path;
  std::error_code error;
  if (exists) {
    // Renaming onto the resolved name replaces the file behind a link and leaves the link itself
    // in place.
    std::string resolved = TextOf(std::filesystem::canonical(PathOf(path), error));
    if (!error) target = resolved;
  }
  SafeLook look;
  look.Mode = NewFilePermissions();
  if (exists) {
    auto perms = std::filesystem::status(PathOf(target), error).permissions();
    if (!error) look.Mode = static_cast<unsigned>(perms) & 07777;
  }
  static SafeWrite w;  // large; one output at a time
  w = SafeWrite{};
  if (int err = SafeWriteOpen(w, target.c_str(), look)) {
    // A folder that takes no new file: the earlier file written in place.
    if (exists && (err == EACCES || err == EPERM)) {
      std::string cause = WriteThroughStream(path.c_str(), write);
      // When writing in place is refused too, the error of the first attempt is the one reported.
      return cause == Cause(EACCES) || cause == Cause(EPERM) ? Cause(err) : cause;
    }
    return Cause(err);
  }
  std::vector<uint8_t> block;
  block.reserve(BlockBytes);
  int err = 0;
  std::string cause = write([&](const uint8_t* data, long size) {
    if (err) return err;
    // The block is emptied before anything that would overfill it, which keeps the bytes in order.
    // With 60000 bytes waiting, 10000 more would pass 65536, so the 60000 go out first; a piece of
    // 65536 or more then skips the block.
    if (static_cast<long>(block.size()) + size > BlockBytes) {
      err = SafeWriteBytes(w, block.data(), static_cast<long>(block.size()));
      block.clear();
      if (err) return err;
    }
    if (size >= BlockBytes) return err = SafeWriteBytes(w, data, size);
    block.insert(block.end(), data, data + size);
    return 0;
  });
  if (cause.empty() && !block.empty())
    err = SafeWriteBytes(w, block.data(), static_cast<long>(block.size()));
  // The commit happens only after a clean run; after any failure, its own included, the unfinished
  // file is dropped.
  if (cause.empty() && err == 0) err = SafeWriteCommit(w);
  if (cause.empty() && err != 0) cause = Cause(err);
  if (!cause.empty()) SafeWriteDrop(w);
  return cause;
}
