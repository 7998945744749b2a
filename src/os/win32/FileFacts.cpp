// SPDX-License-Identifier: MIT
// A file's identity on this system: its volume's serial number and its
// file index, from an open handle; its kind from the handle's type.
#include "os/FileFacts.h"

#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "Wide.h"

namespace {
// Answers questions about a file from what the system reports for an open handle or for its
// attributes. The identity calls open or fetch a handle and pass it to FromHandle, which sorts it
// by type and fills Device and Inode, the pair that tells one file from another. The path calls
// convert the name into a per-thread wide buffer first and stop if that fails. StampOf returns an
// errno value, while the others that can fail return false.
bool FromHandle(HANDLE h, FileIdentity& id) {
  DWORD type = GetFileType(h);
  id = {};
  if (type == FILE_TYPE_CHAR) {
    DWORD mode;
    id.Kind = FileKind::CharacterDevice;
    id.Terminal = GetConsoleMode(h, &mode) != 0;
    id.Device = 1;  // devices are told apart by their handle alone
    id.Inode = reinterpret_cast<uintptr_t>(h);
    return true;
  }
  if (type == FILE_TYPE_PIPE) {
    id.Kind = FileKind::Fifo;
    // A number apart from the character devices' 1, so a pipe and a device with equal handle
    // values still differ.
    id.Device = 2;
    id.Inode = reinterpret_cast<uintptr_t>(h);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return FailFromSystem() == 0;
  id.Device = info.dwVolumeSerialNumber;
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 5
  // give 0x100000005.
  id.Inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.Kind =
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
  return true;
}
}  // namespace

bool IdentityOfPath(const char* path, FileIdentity& id) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return false;
  // Access 0 asks only for the file's facts, so a file whose contents may not be read can still be
  // identified; without the backup flag a folder would not open. Links are followed, so the
  // identity is the target's.
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailFromSystem() == 0;
  bool known = FromHandle(h, id);
  CloseHandle(h);
  return known;
}

bool IdentityOfStandardStream(int stream, FileIdentity& id) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(stream == 0 ? 0 : 1));
  if (h == INVALID_HANDLE_VALUE || h == nullptr) {
    errno = EBADF;
    return false;
  }
  return FromHandle(h, id);
}

// Looks at the name itself without following it; any reparse point counts, a junction as well as a
// symbolic link.
bool IsSymbolicLink(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsFolder(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int StampOf(const char* path, FileStamp& stamp) {
  stamp = FileStamp{};
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ErrnoOfSystemError(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(h, &info);
  // Taken before CloseHandle, which may overwrite the thread's last error.
  DWORD why = GetLastError();
  CloseHandle(h);
  if (!known) return ErrnoOfSystemError(why);
  stamp.Size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  uint64_t written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
  stamp.ChangedNs = static_cast<int64_t>(written * 100);  // 100 ns steps
  stamp.Inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.Device = info.dwVolumeSerialNumber;
  stamp.Mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return 0;
}

unsigned NewFilePermissions() {
  // The mask can be read only by setting another, so it is 0 for a moment before being put back. A
  // mask of 0200 gives 0466.
  int mask = _umask(0);
  _umask(mask);
  return 0666u & ~static_cast<unsigned>(mask) & 0666u;
}
