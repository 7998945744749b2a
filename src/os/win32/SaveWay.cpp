// SPDX-License-Identifier: MIT
// What a save looks at on this system. There are no owners to keep or
// mount points to respect; what stops a replacing save is a read-only file
// or one that another program holds open without letting it be replaced
// (ETXTBSY, "open in another program"), and a file with several names (hard
// links) is written in place.
#include "os/SaveWay.h"

#include <windows.h>

#include <cerrno>

#include "Calls.h"
#include "Wide.h"
#include "os/FileCalls.h"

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
  if (why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION) return ETXTBSY;
  return ErrnoOfSystemError(why);
}
}  // namespace

SaveFacts LookAtSaveTarget(const char* target) {
  SaveFacts f{};
  f.FolderTakesFiles = f.FolderKeepsName = f.OwnerKept = f.AttributesKept = true;
  f.Uid = f.Gid = -1;
  FileLook look;
  if (CallLookAt(target, look) != 0) {
    f.LookError = errno;
    return f;
  }
  f.Kind = look.Kind;
  f.Mode = look.ReadOnly ? 0444 : 0666;
  f.Links = look.Links;
  f.Size = look.Size;
  if (f.Kind == FileKind::Regular && !look.ReadOnly) {
    f.WriteError = WriteErrorOf(target);
    f.ReadError = CallMayRead(target);
  }
  return f;
}
