// SPDX-License-Identifier: MIT
// The POSIX calls of bridge/Bridge.h over the system's own, with UTF-16
// names. Every file is opened in binary mode, shareable for reading,
// writing and deleting, so that a save's rename never waits on a reader.
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "Wide.h"
#include "bridge/poll.h"

namespace {
// The file's facts from an open handle.
int FillFacts(HANDLE h, struct vurn_stat* st) {
  // Fields not set below stay zero, also for the kinds that return early.
  std::memset(st, 0, sizeof *st);
  st->st_nlink = 1;
  // Consoles and pipes are answered first, since the file information asked for below is for files
  // and folders on a disk.
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR:
      st->st_mode = S_IFCHR | 0666;
      return 0;
    case FILE_TYPE_PIPE:
      st->st_mode = S_IFIFO | 0666;
      return 0;
    default:
      break;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return FailFromSystem();
  bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  bool readOnly = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  // A folder's read-only attribute does not stop files being made in it, so it is left out of the
  // mode.
  st->st_mode = folder ? (S_IFDIR | 0755) : (S_IFREG | (readOnly ? 0444 : 0644));
  st->st_nlink = info.nNumberOfLinks;
  st->st_size = (static_cast<__int64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  st->st_dev = info.dwVolumeSerialNumber;
  st->st_rdev = st->st_dev;
  st->st_ino = static_cast<_ino_t>(info.nFileIndexLow ^ info.nFileIndexHigh);
  ULARGE_INTEGER t;
  t.LowPart = info.ftLastWriteTime.dwLowDateTime;
  t.HighPart = info.ftLastWriteTime.dwHighDateTime;
  // A FILETIME counts 100-nanosecond steps from 1601. Taking off the steps up to 1970 and dividing
  // by ten million gives Unix seconds.
  st->st_mtime = static_cast<__time64_t>((t.QuadPart - 116444736000000000ULL) / 10000000ULL);
  st->st_atime = st->st_ctime = st->st_mtime;
  return 0;
}

// The descriptor goes on owning the handle, so callers must not close it.
HANDLE HandleOf(int fd) {
  intptr_t h = _get_osfhandle(fd);
  return h == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(h);
}

// A name converted on the stack. Ok must be checked before Name is used; each instance has its own
// buffer, so a rename or a link can hold two at once.
struct Wide {
  wchar_t Name[WideNameRoom];
  bool Ok;
  explicit Wide(const char* utf8) : Ok(ToWideName(utf8, Name)) {}
};
}  // namespace

extern "C" {

int vurn_stat(const char* path, struct vurn_stat* st) {
  static thread_local wchar_t name[WideNameRoom];
  if (!ToWideName(path, name)) return -1;
  // Asking for no access rights is enough to read the facts, and FILE_FLAG_BACKUP_SEMANTICS is
  // what lets CreateFileW open a folder.
  HANDLE h = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailFromSystem();
  int result = FillFacts(h, st);
  CloseHandle(h);
  return result;
}

int vurn_fstat(int fd, struct vurn_stat* st) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  return FillFacts(h, st);
}

int vurn_open(const char* path, int flags, ...) {
  static thread_local wchar_t name[WideNameRoom];
  if (!ToWideName(path, name)) return -1;
  // O_RDONLY is zero and cannot be tested as a bit, so reading is what remains when neither other
  // flag is set.
  DWORD access = (flags & O_RDWR)     ? GENERIC_READ | GENERIC_WRITE
                 : (flags & O_WRONLY) ? GENERIC_WRITE
                                      : GENERIC_READ;
  // The order matters: with O_CREAT, O_EXCL wins over O_TRUNC, so an existing file is refused
  // rather than emptied. O_CREAT alone opens an existing file with its contents kept.
  DWORD how = OPEN_EXISTING;
  if ((flags & O_CREAT) && (flags & O_EXCL))
    how = CREATE_NEW;
  else if ((flags & O_CREAT) && (flags & O_TRUNC))
    how = CREATE_ALWAYS;
  else if (flags & O_CREAT)
    how = OPEN_ALWAYS;
  else if (flags & O_TRUNC)
    how = TRUNCATE_EXISTING;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & O_CREAT) {
    // The third argument exists only when O_CREAT is given, so it must not be read otherwise. Of
    // the mode, just the owner's write bit counts: 0444 makes a read-only file, 0600 a normal one.
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    if (!(mode & 0200)) attributes = FILE_ATTRIBUTE_READONLY;
  }
  // As in POSIX, a child process inherits the handle unless the caller asks otherwise.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, (flags & O_NOINHERIT) ? FALSE : TRUE};
  HANDLE h = CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, how, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailFromSystem();
  if (flags & O_APPEND) SetFilePointer(h, 0, nullptr, FILE_END);
  // The creating and truncating flags have done their work in CreateFileW; the C library is told
  // only how the descriptor behaves.
  int crt = O_BINARY | (flags & (O_RDONLY | O_WRONLY | O_RDWR | O_APPEND | O_NOINHERIT));
  // From here the descriptor owns the handle and closing it closes both. When none could be made,
  // the handle has to be closed here or it would leak.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), crt);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

int vurn_mkdir(const char* path, int) {
  Wide name(path);
  if (!name.Ok) return -1;
  return CreateDirectoryW(name.Name, nullptr) ? 0 : FailFromSystem();
}

int vurn_unlink(const char* path) {
  Wide name(path);
  if (!name.Ok) return -1;
  return DeleteFileW(name.Name) ? 0 : FailFromSystem();
}

int vurn_chmod(const char* path, int mode) {
  Wide name(path);
  if (!name.Ok) return -1;
  DWORD a = GetFileAttributesW(name.Name);
  if (a == INVALID_FILE_ATTRIBUTES) return FailFromSystem();
  // Only the owner's write bit has a counterpart here. Folders are left as they are and count as
  // done.
  DWORD b = (mode & 0200) ? (a & ~FILE_ATTRIBUTE_READONLY) : (a | FILE_ATTRIBUTE_READONLY);
  if (a & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return b == a || SetFileAttributesW(name.Name, b) ? 0 : FailFromSystem();
}

int vurn_access(const char* path, int how) {
  Wide name(path);
  if (!name.Ok) return -1;
  DWORD a = GetFileAttributesW(name.Name);
  if (a == INVALID_FILE_ATTRIBUTES) return FailFromSystem();
  // Reading and running are judged by the name's existence alone; the read-only attribute blocks
  // writing to files but not to folders.
  if ((how & W_OK) && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int vurn_chdir(const char* path) {
  Wide name(path);
  if (!name.Ok) return -1;
  return SetCurrentDirectoryW(name.Name) ? 0 : FailFromSystem();
}

char* vurn_getcwd(char* buffer, size_t size) {
  wchar_t here[WideNameRoom];
  DWORD n = GetCurrentDirectoryW(WideNameRoom, here);
  // When the buffer is too small, the call returns the size needed instead of the length, hence
  // the upper check.
  if (n == 0 || n >= WideNameRoom) {
    FailFromSystem();
    return nullptr;
  }
  if (!ToUtf8(here, buffer, size)) {
    errno = ERANGE;
    return nullptr;
  }
  return buffer;
}

int vurn_rename(const char* from, const char* to) {
  Wide a(from), b(to);
  if (!a.Ok || !b.Ok) return -1;
  // MoveFileExW refuses an existing target unless told to replace it, which a POSIX rename does by
  // itself.
  return MoveFileExW(a.Name, b.Name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : FailFromSystem();
}

FILE* vurn_fopen(const char* path, const char* how) {
  Wide name(path);
  if (!name.Ok) return nullptr;
  wchar_t mode[16];
  std::size_t n = 0;
  bool binary = false;
  // At most 12 characters are copied, so an added "b" and the terminator still fit in 16. "r+"
  // becomes "r+b", and "rb" stays as it is.
  for (; how[n] && n < 12; ++n) {
    mode[n] = static_cast<wchar_t>(how[n]);
    binary = binary || how[n] == 'b';
  }
  if (!binary) mode[n++] = L'b';
  mode[n] = L'\0';
  return _wfopen(name.Name, mode);
}

// Each name's value stays where it was given, as getenv's does.
char* vurn_getenv(const char* name) {
  struct Slot {
    char Name[64];
    char Value[4096];
  };
  // An empty Name marks a free slot. Slots fill in order and are not freed, so a known name is met
  // before a free slot is, and a seventeenth name gets nullptr. Asking again for a name rewrites
  // its value in place.
  static Slot slots[16];
  wchar_t wide[64];
  if (!ToWideName(name, wide, 64)) return nullptr;
  const wchar_t* value = _wgetenv(wide);
  if (!value) return nullptr;
  for (Slot& s : slots) {
    if (s.Name[0] && std::strcmp(s.Name, name) != 0) continue;
    std::snprintf(s.Name, sizeof s.Name, "%s", name);
    ToUtf8(value, s.Value, sizeof s.Value);
    return s.Value;
  }
  return nullptr;
}

int vurn_isatty(int fd) {
  return _isatty(fd);
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
  if (std::strcmp(path, "/proc/self/exe") != 0) {
    errno = EINVAL;  // no file here is a symbolic link to the program
    return -1;
  }
  wchar_t self[WideNameRoom];
  DWORD n = GetModuleFileNameW(nullptr, self, WideNameRoom);
  // A result equal to the room means the path was cut short.
  if (n == 0 || n >= WideNameRoom) return FailFromSystem();
  char utf8[WideNameRoom];
  if (!ToUtf8(self, utf8, sizeof utf8)) return FailFromSystem();
  for (char* c = utf8; *c; ++c)
    if (*c == '\\') *c = '/';
  std::size_t length = std::strlen(utf8);
  // As readlink does, this cuts to the caller's size and writes no terminator; the caller must use
  // the returned length.
  if (length > size) length = size;
  std::memcpy(buffer, utf8, length);
  return static_cast<ssize_t>(length);
}

char* realpath(const char* path, char* resolved) {
  Wide name(path);
  if (!name.Ok) return nullptr;
  // GetFullPathNameW works on the text alone, so a missing file has to be caught here for realpath
  // to fail on it.
  if (GetFileAttributesW(name.Name) == INVALID_FILE_ATTRIBUTES) {
    FailFromSystem();
    return nullptr;
  }
  wchar_t full[WideNameRoom];
  DWORD n = GetFullPathNameW(name.Name, WideNameRoom, full, nullptr);
  if (n == 0 || n >= WideNameRoom) {
    FailFromSystem();
    return nullptr;
  }
  // The long-path prefix, four characters once unescaped, is not part of the path that callers are
  // shown.
  const wchar_t* shown = std::wcsncmp(full, L"\\\\?\\", 4) == 0 ? full + 4 : full;
  // The caller's buffer must hold 1040 bytes, as its size is not passed in.
  if (!ToUtf8(shown, resolved, 260 * 4)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  return resolved;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD got = 0;
  if (!ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(size), &got, &at)) {
    // A read starting at or past the end is reported as an error here, but is a plain 0 for pread.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return FailFromSystem();
  }
  return static_cast<ssize_t>(got);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD put = 0;
  if (!WriteFile(HandleOf(fd), data, static_cast<DWORD>(size), &put, &at)) return FailFromSystem();
  return static_cast<ssize_t>(put);
}

int fsync(int fd) {
  HANDLE h = HandleOf(fd);
  if (GetFileType(h) != FILE_TYPE_DISK) return 0;  // a console or a pipe holds nothing back
  return FlushFileBuffers(h) ? 0 : FailFromSystem();
}

int fchmod(int, mode_t) {
  return 0;
}

int fchown(int, uid_t, gid_t) {
  return 0;
}

int vurn_ftruncate(int fd, off_t length) {
  HANDLE h = HandleOf(fd);
  LARGE_INTEGER here{}, zero{}, to{};
  to.QuadPart = length;
  // SetEndOfFile cuts at the file pointer, so the pointer is saved, moved to the new length and
  // put back at the end, because ftruncate must leave it alone.
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT) ||
      !SetFilePointerEx(h, to, nullptr, FILE_BEGIN))
    return FailFromSystem();
  bool cut = SetEndOfFile(h);
  // The error is taken before the pointer is restored, as that call could replace it.
  int result = cut ? 0 : FailFromSystem();
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return result;
}

int link(const char* from, const char* to) {
  Wide a(from), b(to);
  if (!a.Ok || !b.Ok) return -1;
  // CreateHardLinkW takes the new name first and the existing file second, the reverse of link.
  return CreateHardLinkW(b.Name, a.Name, nullptr) ? 0 : FailFromSystem();
}

// The folder descriptors and flags are ignored, so relative names count from the current folder,
// as with AT_FDCWD.
int linkat(int, const char* from, int, const char* to, int) {
  return link(from, to);
}

// Replaces the six X's in the caller's own buffer and returns the open descriptor; the buffer then
// holds the name of the file made.
int mkostemp(char* pattern, int flags) {
  std::size_t n = std::strlen(pattern);
  if (n < 6 || std::strcmp(pattern + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The modulus is 36 to the sixth power, so every value fits in six base-36 digits. The counter
    // makes each attempt differ even within one clock tick.
    unsigned v =
        (GetCurrentProcessId() * 7919u + GetTickCount() + ++counter * 104729u) % 2176782336u;
    for (int i = 0; i < 6; ++i) {
      // Digits go in from the right: 37 is written as "000011".
      pattern[n - 1 - i] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
      v /= 36;
    }
    // O_EXCL makes the test for a free name and the creation one step. Only a taken name is worth
    // another try; other errors go straight back.
    int fd = vurn_open(pattern, O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// There are no numeric ids here: every id is 0, so real and effective ones agree, and the list of
// extra groups is empty.
uid_t geteuid(void) {
  return 0;
}
uid_t getuid(void) {
  return 0;
}
gid_t getegid(void) {
  return 0;
}
int getgroups(int, gid_t*) {
  return 0;
}

// Only signal 0, the question whether a process exists, is answered; nothing is ever sent.
int kill(pid_t pid, int signal) {
  if (signal != 0) {
    errno = EINVAL;
    return -1;
  }
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!p) {
    // Being refused access still proves that the process exists, which EPERM tells the caller.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EPERM : ESRCH;
    return -1;
  }
  DWORD code = 0;
  // A finished process can still be opened while someone holds a handle to it, so its exit code is
  // checked too.
  bool runs = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
  CloseHandle(p);
  if (runs) return 0;
  errno = ESRCH;
  return -1;
}

int sigfillset(sigset_t* set) {
  *set = ~static_cast<sigset_t>(0);
  return 0;
}
int sigemptyset(sigset_t* set) {
  *set = 0;
  return 0;
}
int sigaddset(sigset_t* set, int signal) {
  *set |= static_cast<sigset_t>(1) << (signal & 31);
  return 0;
}
// Nothing is blocked, so the earlier mask is reported as empty.
int sigprocmask(int, const sigset_t*, sigset_t* old) {
  if (old) *old = 0;
  return 0;
}

// FindFirstFileW opens the search and fetches the first entry in one call, so that entry waits in
// Found until vurn_readdir hands it out.
struct vurn_dir {
  HANDLE Find;
  WIN32_FIND_DATAW Found;
  bool Pending;  // Found holds an entry not yet handed out
  struct vurn_dirent Entry;
};

vurn_dir* vurn_opendir(const char* path) {
  char pattern[WideNameRoom];
  std::snprintf(pattern, sizeof pattern, "%s/*", path);
  Wide name(pattern);
  if (!name.Ok) return nullptr;
  vurn_dir* dir = new vurn_dir{};
  dir->Find = FindFirstFileW(name.Name, &dir->Found);
  if (dir->Find == INVALID_HANDLE_VALUE) {
    // A place with no entries at all, such as an empty drive's root, is not a failure: it opens
    // without a search handle, and the first vurn_readdir returns nullptr.
    bool empty = GetLastError() == ERROR_FILE_NOT_FOUND;
    FailFromSystem();
    if (!empty) {
      delete dir;
      return nullptr;
    }
  }
  dir->Pending = dir->Find != INVALID_HANDLE_VALUE;
  return dir;
}

// The returned entry lives inside dir: the next call overwrites it and vurn_closedir frees it.
struct vurn_dirent* vurn_readdir(vurn_dir* dir) {
  if (!dir->Pending) {
    if (dir->Find == INVALID_HANDLE_VALUE || !FindNextFileW(dir->Find, &dir->Found)) return nullptr;
  }
  dir->Pending = false;
  ToUtf8(dir->Found.cFileName, dir->Entry.d_name, sizeof dir->Entry.d_name);
  return &dir->Entry;
}

int vurn_closedir(vurn_dir* dir) {
  if (dir->Find != INVALID_HANDLE_VALUE) FindClose(dir->Find);
  delete dir;
  return 0;
}

// With no descriptors this is a sleep, endless for a negative timeout. Otherwise each descriptor
// is reported ready at once for whatever was asked and the timeout is unused, so the waiting
// happens in the read or write that follows.
int poll(struct pollfd* fds, unsigned long count, int timeoutMs) {
  if (count == 0) {
    Sleep(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    return 0;
  }
  for (unsigned long i = 0; i < count; ++i) fds[i].revents = fds[i].events;
  return static_cast<int>(count);
}
}
