// SPDX-License-Identifier: MIT
// How a save writes its file on this system. There are no owners to keep
// or mount points to respect; what stops a replacing save is a read-only
// file, a file that another program holds open without letting it be
// replaced, and a file with several names (hard links), written in place.
#include "os/SaveWay.h"

#include <windows.h>

#include <cerrno>

#include "Wide.h"
#include "os/FileCalls.h"

SaveChoice ChooseSaveWay(const SaveFacts& f) {
  if (f.StandardOutput) return {SaveWay::Stream, 0, 0, nullptr};
  if (f.LookError == ENOENT) return {SaveWay::Replace, 0, 0, nullptr};
  if (f.LookError != 0) return {SaveWay::Refuse, f.LookError, 0, nullptr};
  if (S_ISDIR(f.Mode)) return {SaveWay::Refuse, EISDIR, 0, nullptr};
  if (!S_ISREG(f.Mode)) return {SaveWay::Stream, 0, 0, nullptr};
  if ((f.Mode & 0222) == 0) return {SaveWay::Refuse, EACCES, 5, "the file is read-only"};
  if (f.WriteError == EBUSY)
    return {SaveWay::Refuse, EACCES, 5, "the file is open in another program"};
  if (f.WriteError != 0) return {SaveWay::Refuse, f.WriteError, 0, nullptr};
  if (f.Links <= 1 && f.FolderTakesFiles) return {SaveWay::Replace, 0, 0, nullptr};
  if (f.ReadError != 0) return {SaveWay::Refuse, f.ReadError, 0, nullptr};
  if (f.Size > SaveCopyLimit) return {SaveWay::Refuse, EFBIG, 0, nullptr};
  return {SaveWay::InPlace, 0, 0, nullptr};
}

namespace {
// Whether the file may be written and then replaced: opened as the save
// will need it (writing, deleting) while sharing everything. A program
// that holds it without sharing refuses that: EBUSY.
int WriteErrorOf(const char* target) {
  static thread_local wchar_t name[WideNameRoom];
  if (!ToWideName(target, name)) return errno;
  HANDLE h = CreateFileW(name, GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return 0;
  }
  DWORD why = GetLastError();
  if (why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION) return EBUSY;
  return ErrnoOfSystemError(why);
}
}  // namespace

SaveFacts LookAtSaveTarget(const char* target) {
  SaveFacts f{};
  f.FolderTakesFiles = f.FolderKeepsName = f.OwnerKept = f.AttributesKept = true;
  struct stat st;
  if (CallStat(target, &st) != 0) {
    f.LookError = errno;
    return f;
  }
  f.Mode = st.st_mode;
  f.Links = static_cast<nlink_t>(st.st_nlink);
  f.Size = st.st_size;
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222)) {
    f.WriteError = WriteErrorOf(target);
    f.ReadError = CallAccess(target, R_OK) == 0 ? 0 : errno;
  }
  return f;
}
