// SPDX-License-Identifier: MIT
// The counted calls of the file steps on this system.
#include "os/FileCalls.h"

#include <windows.h>

#include <cerrno>

#include "Calls.h"
#include "Wide.h"

namespace {
// The state behind the counted calls, shared by the whole process: Made runs from the last reset,
// and Error is the errno given to the call that FailAt picks.
struct CallCounter {
  long Made;
  long FailAt;  // 0: none fails
  int Error;
  bool NoUnnamed;
};
CallCounter Calls = {};

// Counts a call; true when this one is to fail (errno set).
bool Fails() {
  // The count goes up before the comparison, so FailAt 3 fails the third call and lets the fourth
  // through.
  if (++Calls.Made != Calls.FailAt) return false;
  errno = Calls.Error;
  return true;
}

// A bad descriptor gives -1, which the cast turns into INVALID_HANDLE_VALUE. The descriptor keeps
// ownership, so the handle is not to be closed.
HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The error is passed in, so a caller can save it before a cleanup call replaces it.
int Failed(DWORD why) {
  errno = ErrnoOfSystemError(why);
  return -1;
}

// A name's wide form in one of two buffers (a rename needs both).
wchar_t* Wide(const char* path, int which = 0) {
  // A result lasts until the same thread's next call with the same slot, so two names in use at
  // once need slots 0 and 1.
  static thread_local wchar_t names[2][WideNameRoom];
  return ToWideName(path, names[which]) ? names[which] : nullptr;
}

// Consoles and pipes return early with one link and size 0, the defaults. When known comes back
// false, errno has the reason and the look holds nothing but defaults.
FileLook FromHandle(HANDLE h, bool& known) {
  FileLook look;
  known = true;
  DWORD type = GetFileType(h);
  if (type == FILE_TYPE_CHAR) {
    look.Kind = FileKind::CharacterDevice;
    return look;
  }
  if (type == FILE_TYPE_PIPE) {
    look.Kind = FileKind::Fifo;
    return look;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) {
    known = false;
    Failed(GetLastError());
    return look;
  }
  look.Kind =
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
  look.ReadOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  look.Links = static_cast<long>(info.nNumberOfLinks);
  look.Size =
      static_cast<long long>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return look;
}
}  // namespace

void FailFileCallAt(long n, int err) {
  // The count restarts, so n is counted from this call on. NoUnnamed is carried over, while
  // ResetFileCalls clears it too.
  bool noUnnamed = Calls.NoUnnamed;
  Calls = {};
  Calls.NoUnnamed = noUnnamed;
  Calls.FailAt = n;
  Calls.Error = err;
}

long FileCallsMade() {
  return Calls.Made;
}

void ResetFileCalls() {
  Calls = {};
}

// Files here always have a name from the start.
void FileCallsWithoutUnnamedFiles(bool without) {
  Calls.NoUnnamed = without;
}

int CallOpen(const char* path, int flags, int mode) {
  if (Fails()) return -1;
  wchar_t* name = Wide(path);
  if (!name) return -1;
  return _wopen(name, flags | _O_BINARY | _O_NOINHERIT, mode);
}

long CallRead(int fd, void* buffer, std::size_t size) {
  if (Fails()) return -1;
  // _read takes an unsigned count and returns an int, so one call is cut to 0x40000000 bytes.
  // Callers with more to move must loop on the returned count.
  unsigned n = size > 0x40000000 ? 0x40000000 : static_cast<unsigned>(size);
  return _read(fd, buffer, n);
}

long CallWrite(int fd, const void* data, std::size_t size) {
  if (Fails()) return -1;
  unsigned n = size > 0x40000000 ? 0x40000000 : static_cast<unsigned>(size);
  return _write(fd, data, n);
}

long CallPread(int fd, void* buffer, std::size_t size, long long offset) {
  if (Fails()) return -1;
  OVERLAPPED at{};
  // The offset is split into halves: 0x100000002 gives Offset 2 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD n = 0;
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (ReadFile(HandleOf(fd), buffer, want, &n, &at)) return static_cast<long>(n);
  DWORD why = GetLastError();
  // Starting at or past the end is an error to ReadFile but an ordinary 0 to the caller.
  return why == ERROR_HANDLE_EOF ? 0 : Failed(why);
}

long CallPwrite(int fd, const void* data, std::size_t size, long long offset) {
  if (Fails()) return -1;
  return WriteAtDirect(fd, data, size, offset);
}

// CallPwrite does its work here after counting, so both have the same size cap; a return below
// size means the rest is still to be written.
long WriteAtDirect(int fd, const void* data, std::size_t size, long long offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD n = 0;
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  return WriteFile(HandleOf(fd), data, want, &n, &at) ? static_cast<long>(n)
                                                      : Failed(GetLastError());
}

int CallFsync(int fd) {
  if (Fails()) return -1;
  return FlushFileBuffers(HandleOf(fd)) ? 0 : Failed(GetLastError());
}

void FlushDirect(int fd) {
  FlushFileBuffers(HandleOf(fd));
}

int CallClose(int fd) {
  if (Fails()) {  // the descriptor goes all the same, as a failed close leaves it
    // _close may change errno, so the chosen error is put back after it.
    int err = errno;
    _close(fd);
    errno = err;
    return -1;
  }
  return _close(fd);
}

int CallFtruncate(int fd, long long length) {
  if (Fails()) return -1;
  // _chsize_s returns its error code directly, and it is copied to errno to match the other calls.
  int err = _chsize_s(fd, length);
  if (err == 0) return 0;
  errno = err;
  return -1;
}

int CallLookAt(const char* path, FileLook& look) {
  if (Fails()) return -1;
  wchar_t* name = Wide(path);
  if (!name) return -1;
  // No access rights are requested, as only facts are read; the backup flag lets folders be opened
  // too.
  HANDLE h = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD why = GetLastError();
    // A file open to no one (a sharing violation) still has its attributes.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (why != ERROR_SHARING_VIOLATION || !GetFileAttributesExW(name, GetFileExInfoStandard, &data))
      return Failed(why);
    // The attributes do not tell the number of names, so Links stays at its default of 1.
    look = FileLook{};
    look.Kind =
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    look.ReadOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    look.Size = static_cast<long long>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                       data.nFileSizeLow);
    return 0;
  }
  bool known;
  look = FromHandle(h, known);
  // Saved before CloseHandle, which could replace the error that FromHandle met.
  DWORD why = GetLastError();
  CloseHandle(h);
  return known ? 0 : Failed(why);
}

int CallLookAtOpen(int fd, FileLook& look) {
  if (Fails()) return -1;
  bool known;
  look = LookOfOpen(fd, known);
  return known ? 0 : -1;
}

FileLook LookOfOpen(int fd, bool& known) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    known = false;
    errno = EBADF;
    return FileLook{};
  }
  return FromHandle(h, known);
}

int CallIsRegular(int fd) {
  FileLook look;
  // CallLookAtOpen does the counting, so this check is one counted call, not two.
  if (CallLookAtOpen(fd, look) != 0) return errno;
  return look.Kind == FileKind::Regular ? 0 : EINVAL;
}

int CallMayRead(const char* path) {
  if (Fails()) return errno;
  wchar_t* name = Wide(path);
  if (!name) return errno;
  // Opening the file is the test, because attributes show neither what its access list forbids nor
  // whether another program shares it. Without the backup flag a folder is refused as well.
  HANDLE h = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ErrnoOfSystemError(GetLastError());
  CloseHandle(h);
  return 0;
}

int CallSetMode(int fd, unsigned mode) {
  if (Fails()) return -1;
  // Any write bit leaves the file writable: 0644 stops here, 0444 goes on.
  if (mode & 0222) return 0;  // new files may be written already
  FILE_BASIC_INFO info;
  HANDLE h = HandleOf(fd);
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info))
    return Failed(GetLastError());
  // The times read above are written back with the attributes, so only the read-only bit changes.
  info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  return SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) ? 0
                                                                          : Failed(GetLastError());
}

// ReplaceFileW is given whole paths: Wine refuses relative ones
// (ERROR_DIRECTORY), and the folder they name is the same either way.
wchar_t* WholeWide(const char* path, int which) {
  // Kept apart from the buffers of Wide, since GetFullPathNameW reads from one while it writes the
  // other.
  static thread_local wchar_t whole[2][WideNameRoom];
  wchar_t* name = Wide(path, which);
  if (!name) return nullptr;
  DWORD n = GetFullPathNameW(name, WideNameRoom, whole[which], nullptr);
  if (n == 0 || n >= WideNameRoom) {
    // With a buffer too small, n is the room needed and no system error is set, so one is supplied
    // here.
    Failed(n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  return whole[which];
}

int CallRename(const char* from, const char* to) {
  if (Fails()) return -1;
  wchar_t* a = WholeWide(from, 0);
  wchar_t* b = a ? WholeWide(to, 1) : nullptr;
  if (!b) return -1;
  // ReplaceFileW needs a file to replace, so a new name goes straight to the move below.
  if (GetFileAttributesW(b) != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileW(b, a, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                     nullptr, nullptr))
      return 0;
    DWORD why = GetLastError();
    // The file systems without ReplaceFileW's steps take a plain move.
    if (why != ERROR_INVALID_PARAMETER && why != ERROR_NOT_SUPPORTED &&
        why != ERROR_INVALID_FUNCTION)
      return Failed(why);
  }
  return MoveFileExW(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : Failed(GetLastError());
}

int CallRenameNoReplace(const char* from, const char* to) {
  if (Fails()) return -1;
  wchar_t* a = Wide(from, 0);
  wchar_t* b = a ? Wide(to, 1) : nullptr;
  if (!b) return -1;
  // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a taken name, so no other program
  // can slip a file in between a look and the move.
  return MoveFileExW(a, b, MOVEFILE_WRITE_THROUGH) ? 0 : Failed(GetLastError());
}
