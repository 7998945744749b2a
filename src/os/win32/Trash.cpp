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

namespace {
constexpr int NameTries = 1000;

bool Append(char (&out)[PATH_MAX], std::size_t& length, const char* text) {
  return AppendText(out, length, text);
}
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
  std::size_t length = 0;
  if (UserStateFolder("vurnmap", folder) != FolderName::Named) return ENOENT;
  length = std::strlen(folder);
  if (!Append(folder, length, "\\Trash")) return ENAMETOOLONG;
  if (MakeFolders(folder, FolderAccess::Private) != 0) return ENOENT;

  for (int attempt = 0; attempt < NameTries; ++attempt) {
    char inTrash[PATH_MAX];
    std::size_t at = 0;
    if (!Append(inTrash, at, folder) || !Append(inTrash, at, "\\") ||
        !Append(inTrash, at, BaseOf(trashed.Original)) ||
        (attempt > 0 && (!Append(inTrash, at, ".") || !AppendNumber(inTrash, at, attempt))))
      return ENAMETOOLONG;
    char info[PATH_MAX];
    std::size_t infoAt = 0;
    if (!Append(info, infoAt, inTrash) || !Append(info, infoAt, ".trashinfo")) return ENAMETOOLONG;
    // The note first, taking its name only while no other has it.
    std::size_t textAt = 0;
    char text[PATH_MAX];
    if (!Append(text, textAt, "[Trash Info]\r\nPath=") || !Append(text, textAt, trashed.Original) ||
        !Append(text, textAt, "\r\n"))
      return ENAMETOOLONG;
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
