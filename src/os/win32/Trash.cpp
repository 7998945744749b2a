// SPDX-License-Identifier: MIT
// The trash on this system: the program's own, %LOCALAPPDATA%\vurnmap\Trash,
// each file beside a ".trashinfo" that says where it came from, so that it
// can be put back. (The shell's Recycle Bin offers no way back that a
// program can take without its shell objects.)
#include "os/Trash.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "Calls.h"
#include "Wide.h"
#include "os/FilePaths.h"
#include "os/Folders.h"
#include "os/KeptFiles.h"
#include "os/SafeWrite.h"
#include "runtime/BoundedText.h"

namespace {
constexpr int NameTries = 1000;
}  // namespace

int MoveToTrash(const char* path, TrashedFile& trashed) {
  trashed = TrashedFile{};
  static thread_local wchar_t wide[WideNameRoom], whole[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  DWORD n = GetFullPathNameW(wide, WideNameRoom, whole, nullptr);
  if (n == 0 || n >= WideNameRoom) return ENAMETOOLONG;
  if (GetFileAttributesW(whole) == INVALID_FILE_ATTRIBUTES)
    return ErrnoOfSystemError(GetLastError());
  const wchar_t* shown = std::wcsncmp(whole, L"\\\\?\\", 4) == 0 ? whole + 4 : whole;
  if (!ToUtf8(shown, trashed.Original, sizeof trashed.Original)) return ENAMETOOLONG;

  char folder[PATH_MAX];
  if (UserStateFolder("vurnmap", folder) != FolderName::Named) return ENOENT;
  BoundedText trash(folder, sizeof folder, std::strlen(folder));
  trash.Add("\\Trash");
  if (!trash.Whole) return ENAMETOOLONG;
  if (MakeFolders(folder, FolderAccess::Private) != 0) return ENOENT;

  for (int attempt = 0; attempt < NameTries; ++attempt) {
    char inTrash[PATH_MAX];
    BoundedText place(inTrash, sizeof inTrash);
    place.Add(folder);
    place.Add("\\");
    place.Add(BaseOf(trashed.Original));
    if (attempt > 0) {
      place.Add(".");
      place.Number(static_cast<unsigned>(attempt));
    }
    char info[PATH_MAX];
    BoundedText infoName(info, sizeof info);
    infoName.Add(inTrash);
    infoName.Add(".trashinfo");
    // The note first, taking its name only while no other has it.
    char text[PATH_MAX];
    BoundedText note(text, sizeof text);
    note.Add("[Trash Info]\r\nPath=");
    note.Add(trashed.Original);
    note.Add("\r\n");
    if (!place.Whole || !infoName.Whole || !note.Whole) return ENAMETOOLONG;
    std::size_t textAt = note.Length;
    WholeFile how;
    how.NewName = true;
    how.NewMode = 0600;
    int err = WriteWholeFile(info, reinterpret_cast<const uint8_t*>(text),
                             static_cast<long>(textAt), how);
    if (err == EEXIST) continue;
    if (err != 0) return err;
    if (CallRenameNoReplace(trashed.Original, inTrash) != 0) {
      err = errno;
      RemoveFile(info);
      if (err == EEXIST) continue;
      return err;
    }
    std::memcpy(trashed.InTrash, inTrash, sizeof inTrash);
    std::memcpy(trashed.Info, info, sizeof info);
    return 0;
  }
  return EEXIST;
}

int RestoreFromTrash(const TrashedFile& trashed) {
  if (CallRenameNoReplace(trashed.InTrash, trashed.Original) != 0) return errno;
  RemoveFile(trashed.Info);
  return 0;
}
