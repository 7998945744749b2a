// SPDX-License-Identifier: MIT
// The file steps' failures as the program's error numbers. The system's
// own codes arrive here already as errno values (Wide.cpp), so the rule
// is the one the program has everywhere; the words are ReasonText's.
#include "os/FileErrors.h"

#include <windows.h>

#include <cerrno>

#include "Wide.h"
#include "os/FilePaths.h"
#include "runtime/RunError.h"

int FileErrorNumber(int err, const char* path) {
  switch (err) {
    case ENOENT: {
      if (!path) return 2;
      char dir[PATH_MAX];
      DirectoryOf(path, dir);
      static thread_local wchar_t wide[WideNameRoom];
      if (!ToWideName(dir, wide)) return 3;
      DWORD attributes = GetFileAttributesW(wide);
      return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2
                                                                                              : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case ENXIO:
    case ENODEV:
      return 152;
    default:
      return 162;
  }
}

void FailFileStep(int err, const char* subject, const char* path, int number, const char* cause) {
  IoError = number ? number : FileErrorNumber(err, path);
  NoteStopCause(subject, cause ? cause : ReasonText(err));
}
