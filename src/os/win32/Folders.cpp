// SPDX-License-Identifier: MIT
// The user's folders as this system names them: %APPDATA% for the files the
// program keeps (its level folder), %LOCALAPPDATA% for the state of one
// machine (the recovery copies); folders made with CreateDirectoryW.
#include "os/Folders.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "Wide.h"
#include "os/FilePaths.h"
#include "runtime/BoundedText.h"

namespace {
bool Whole(const wchar_t* path) {
  return path && ((path[0] && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
                  (path[0] == L'\\' && path[1] == L'\\'));
}

FolderName UserFolder(const wchar_t* variable, const char* program, char (&folder)[PATH_MAX]) {
  folder[0] = '\0';
  const wchar_t* base = _wgetenv(variable);
  // Without the variable: the profile's own folder below the user's home.
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (!Whole(base) && !Whole(profile)) return FolderName::NoHome;
  char text[PATH_MAX];
  BoundedText name(folder, sizeof folder);
  if (!ToUtf8(Whole(base) ? base : profile, text, sizeof text)) name.Whole = false;
  name.Add(text);
  if (!Whole(base))
    name.Add(std::wcscmp(variable, L"APPDATA") == 0 ? "\\AppData\\Roaming" : "\\AppData\\Local");
  name.Add("\\");
  name.Add(program);
  if (name.Whole) return FolderName::Named;
  folder[0] = '\0';
  return FolderName::TooLong;
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Where the parts that may be made begin: past "C:\", "\\server\share\" or
// "\\?\C:\".
std::size_t RootLength(const char* path) {
  std::size_t n = 0;
  if (std::strncmp(path, "\\\\?\\", 4) == 0) n = 4;
  if (path[n] && path[n + 1] == ':') return IsSeparator(path[n + 2]) ? n + 3 : n + 2;
  if (n == 0 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    int parts = 0;  // the server and the share are not made
    for (n = 2; path[n]; ++n)
      if (IsSeparator(path[n]) && ++parts == 2) return n + 1;
    return n;
  }
  return IsSeparator(path[n]) ? n + 1 : n;
}

// 0 when `path` is a folder, else ENOTDIR or the errno of the look.
int FolderCheck(const char* path) {
  static thread_local wchar_t wide[WideNameRoom];
  if (!ToWideName(path, wide)) return errno;
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOfSystemError(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}
}  // namespace

FolderName UserDataFolder(const char* program, char (&folder)[PATH_MAX]) {
  return UserFolder(L"APPDATA", program, folder);
}

FolderName UserStateFolder(const char* program, char (&folder)[PATH_MAX]) {
  return UserFolder(L"LOCALAPPDATA", program, folder);
}

// The folders below the user's profile are the user's alone already: a new
// folder inherits its parent's access, whichever `access` is asked for.
int MakeFolders(const char* path, FolderAccess) {
  char part[PATH_MAX];
  std::size_t length = std::strlen(path);
  if (length == 0) return ENOENT;
  if (length >= sizeof part) return ENAMETOOLONG;
  std::memcpy(part, path, length + 1);
  static thread_local wchar_t wide[WideNameRoom];
  for (std::size_t i = RootLength(part); i <= length; ++i) {
    if (!IsSeparator(part[i]) && part[i] != '\0') continue;
    if (i > 0 && IsSeparator(part[i - 1])) continue;  // "a\\b", a separator at the end
    char kept = part[i];
    part[i] = '\0';
    if (!ToWideName(part, wide)) return errno;
    if (!CreateDirectoryW(wide, nullptr)) {
      int err = ErrnoOfSystemError(GetLastError());
      // A folder on the way that is there already may refuse (a drive's
      // root, a folder not ours to write): only a missing one ends the walk.
      if (FolderCheck(part) != 0) return err == EEXIST ? ENOTDIR : err;
    }
    part[i] = kept;
  }
  return FolderCheck(path);
}

bool ProgramPath(char (&path)[PATH_MAX]) {
  static wchar_t wide[WideNameRoom];
  DWORD n = GetModuleFileNameW(nullptr, wide, WideNameRoom);
  path[0] = '\0';
  if (n == 0 || n >= WideNameRoom) return false;
  const wchar_t* name = std::wcsncmp(wide, L"\\\\?\\", 4) == 0 ? wide + 4 : wide;
  if (!ToUtf8(name, path, sizeof path)) return false;
  return true;
}
