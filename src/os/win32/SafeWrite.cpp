// SPDX-License-Identifier: MIT
// The one safe writer on this system: the new file under a fresh name
// beside the target, written, flushed to the disk (FlushFileBuffers), then
// put in the target's place by ReplaceFileW (a new name: MoveFileExW with
// MOVEFILE_WRITE_THROUGH). The system keeps the replaced file's attributes,
// ACL and streams, so there is nothing of them to copy.
#include "os/SafeWrite.h"

#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "Calls.h"
#include "Wide.h"
#include "os/FileCalls.h"
#include "os/FileFacts.h"
#include "os/FilePaths.h"
#include "runtime/BoundedText.h"

namespace {
constexpr std::size_t TempBaseLimit = 200;  // of the target's name in the new file's
constexpr int NameTries = 100;

// ".<name>.<pid>-<n>" beside the target, its name shortened so that a long
// one still leaves room.
bool TempName(const SafeWrite& w, int attempt, char (&out)[PATH_MAX]) {
  char dir[PATH_MAX];
  DirectoryOf(w.Path, dir);
  bool drive = dir[0] && dir[1] == ':' && dir[2] == '\0';  // "C:": no separator after it
  BoundedText name(out, sizeof out);
  name.Add(dir);
  name.Add(drive ? "." : "/.");
  name.Add(std::string_view(BaseOf(w.Path)).substr(0, TempBaseLimit));
  name.Add(".");
  name.Number(GetCurrentProcessId());
  name.Add("-");
  name.Number(static_cast<unsigned>(attempt));
  return name.Whole;
}

int OpenNew(SafeWrite& w) {
  for (int attempt = 0; attempt < NameTries; ++attempt) {
    char temp[PATH_MAX];
    if (!TempName(w, attempt, temp)) return ENAMETOOLONG;
    w.Fd = CallOpen(temp, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    if (w.Fd >= 0) {
      std::memcpy(w.Temp, temp, sizeof temp);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A file of a new name gets what `look` says of being written: read-only
// when it gives no one the right to write.
int ApplyLook(SafeWrite& w, const SafeLook& look) {
  return CallSetMode(w.Fd, look.Mode & 07777) == 0 ? 0 : errno;
}

int Flush(SafeWrite& w) {
  if (w.Flushed) return 0;
  if (CallFsync(w.Fd) != 0) return errno;
  w.Flushed = true;
  return 0;
}

int CloseNew(SafeWrite& w) {
  int fd = w.Fd;
  w.Fd = -1;
  if (CallClose(fd) != 0) return errno;
  return 0;
}

void Finished(SafeWrite& w) {
  w.Temp[0] = '\0';
  w.Unnamed = false;
  w.Flushed = false;
}
}  // namespace

int SafeWriteOpen(SafeWrite& w, const char* path, const SafeLook& look) {
  SafeWriteDrop(w);
  BoundedText name(w.Path, sizeof w.Path);
  name.Add(path);
  if (!name.Whole) return ENAMETOOLONG;
  w.CutShort = false;
  int err = OpenNew(w);
  if (err == 0) err = ApplyLook(w, look);
  if (err != 0) SafeWriteDrop(w);
  return err;
}

int SafeWriteBytes(SafeWrite& w, const uint8_t* data, long size) {
  if (w.Fd < 0) return EBADF;
  long done = 0;
  while (done < size) {
    long n = CallWrite(w.Fd, data + done, static_cast<std::size_t>(size - done));
    if (w.Between) w.Between();
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    if (n < size - done) w.CutShort = true;
    done += n;
  }
  return 0;
}

int SafeWriteCommit(SafeWrite& w) {
  if (w.Fd < 0) return EBADF;
  int err = Flush(w);
  if (err == 0) err = CloseNew(w);
  if (err == 0 && w.Between) w.Between();
  if (err == 0 && CallRename(w.Temp, w.Path) != 0) err = errno;
  if (err != 0) return err;
  Finished(w);
  return 0;
}

int SafeWriteCommitNew(SafeWrite& w, const char* path) {
  int err = Flush(w);
  if (err != 0) return err;
  if (w.Fd >= 0 && (err = CloseNew(w)) != 0) return err;
  if (w.Temp[0] == '\0') return EBADF;
  if (std::strcmp(w.Temp, path) == 0) return EEXIST;
  if (CallRenameNoReplace(w.Temp, path) != 0) return errno;
  Finished(w);
  return 0;
}

void SafeWriteDrop(SafeWrite& w) {
  if (w.Fd >= 0) _close(w.Fd);
  if (w.Temp[0]) {
    static thread_local wchar_t wide[WideNameRoom];
    if (ToWideName(w.Temp, wide)) DeleteFileW(wide);
  }
  w.Fd = -1;
  Finished(w);
}

int WriteFileSafely(const char* path, const uint8_t* data, long size, const SafeLook& look) {
  SafeWrite w{};
  int err = SafeWriteOpen(w, path, look);
  if (err == 0) err = SafeWriteBytes(w, data, size);
  if (err == 0) err = SafeWriteCommit(w);
  if (err != 0) SafeWriteDrop(w);
  return err;
}

int CopyAttributes(const char*, int) {
  return 0;
}

namespace {
// A device, or a file in a folder that takes no new file: written as it is.
int WriteInPlace(const char* path, const uint8_t* data, long size, bool truncate) {
  int fd = CallOpen(path, _O_WRONLY | (truncate ? _O_TRUNC : 0));
  if (fd < 0) return errno;
  long done = 0;
  while (done < size) {
    long n = CallWrite(fd, data + done, static_cast<std::size_t>(size - done));
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      _close(fd);
      return err;
    }
    done += n;
  }
  return CallClose(fd) == 0 ? 0 : errno;
}
}  // namespace

int WriteWholeFile(const char* path, const uint8_t* data, long size, const WholeFile& how) {
  SafeLook look;
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  bool exists = false, device = false;
  if (!how.NewName) {
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD why = GetLastError();
      if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND)
        return ErrnoOfSystemError(why);
      // A device's name (NUL, CON) has no attributes in some folders.
      HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        device = GetFileType(h) != FILE_TYPE_DISK;
        CloseHandle(h);
      }
      if (why == ERROR_PATH_NOT_FOUND && !device) return ENOENT;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      return EISDIR;
    } else {
      exists = true;
      look.Mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    }
  }
  if (device) return WriteInPlace(path, data, size, false);
  if (!exists) look.Mode = how.NewMode & NewFilePermissions();
  SafeWrite w{};
  int err = SafeWriteOpen(w, path, look);
  if (err == EACCES && exists) return WriteInPlace(path, data, size, true);
  if (err == 0) err = SafeWriteBytes(w, data, size);
  if (err == 0) err = how.NewName ? SafeWriteCommitNew(w, path) : SafeWriteCommit(w);
  if (err != 0) SafeWriteDrop(w);
  return err;
}
