#include "os/FileSaving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/FileErrors.h"
#include "os/FileState.h"
#include "os/posix/FileCalls.h"
#include "pc/Backend.h"
#include "pc/TextScreen.h"
#include "runtime/BoundedText.h"
#include "runtime/Process.h"

namespace {
SaveState& Save = FileState.Save;

void Fail(int err, const char* path = nullptr, int number = 0) {
  FailFileStep(err, Save.Name, path, number);
}

// Writes the earlier bytes back over an unfinished in-place save, and the
// earlier size: the file stands as it was. Safe in a signal handler.
void RestoreEarlier() {
  if (!Save.EarlierKnown || !Save.Changed) return;
  for (long done = 0; done < Save.EarlierKept;) {
    ssize_t n = pwrite(Save.Fd, Save.EarlierBytes + done,
                       static_cast<std::size_t>(Save.EarlierKept - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += n;
  }
  if (ftruncate(Save.Fd, Save.EarlierSize) == 0) fsync(Save.Fd);
}

// Undoes an unfinished save: a new file goes, a file written in place gets
// its earlier bytes back. Runs as an end hook, so safe in a signal handler.
void UndoSave() {
  if (!Save.Active) return;
  switch (Save.Way) {
    case SaveWay::Replace:
      SafeWriteDrop(Save.Writer);
      break;
    case SaveWay::InPlace:
      RestoreEarlier();
      close(Save.Fd);
      break;
    case SaveWay::Stream:
      if (Save.Fd != STDOUT_FILENO) close(Save.Fd);
      break;
    case SaveWay::Refuse:
      break;
  }
  Save.Active = false;
}

// A failure that ends the save: the error noted, the save undone.
void FailAndUndo(int err, const char* path = nullptr, int number = 0) {
  Fail(err, path, number);
  UndoSave();
}

// A break during a save ends the program; the end hook undoes the save.
void BreakDuringSave() {
  if (BreakPending) CheckBreak();
}

// A link in a folder that others may write (a sticky one as /tmp too) is
// followed only when it is the saver's own: another user may have planted
// it there to have the save write over a file of the saver's.
bool LinkTrusted(const char* link, const struct stat& st) {
  char dir[PATH_MAX];
  DirectoryOf(link, dir);
  struct stat folder;
  if (CallStat(dir, &folder) != 0) return true;  // the next step says why
  return st.st_uid == geteuid() || !(folder.st_mode & (S_IWGRP | S_IWOTH));
}

// Follows a chain of symbolic links to the file it names, so that a save
// replaces that file and leaves the link in place. errno set on a failure;
// EACCES with `untrusted` set for a link that is not followed.
bool ResolveLinks(const char* name, char (&out)[PATH_MAX], bool& untrusted) {
  BoundedText{out, PATH_MAX}.Add(name);
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (CallLstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!LinkTrusted(out, st)) {
      untrusted = true;
      errno = EACCES;
      return false;
    }
    char link[PATH_MAX];
    ssize_t n = CallReadlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    char joined[PATH_MAX];
    BoundedText path{joined, PATH_MAX};
    if (link[0] != '/') {
      char dir[PATH_MAX];
      DirectoryOf(out, dir);
      path.Add(dir);
      path.Add('/');
    }
    path.Add(link);
    if (!path.Whole) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(out, joined, PATH_MAX);
  }
  errno = ELOOP;
  return false;
}

// The target written in place: opened, and its earlier bytes kept.
void BeginInPlace() {
  int fd = CallOpen(Save.Target, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    Fail(errno, Save.Target);
    return;
  }
  Save.Way = SaveWay::InPlace;
  Save.Fd = fd;
  Save.Active = true;
  struct stat st;
  if (CallFstat(fd, &st) != 0) {
    FailAndUndo(errno);
    return;
  }
  if (st.st_size > SaveCopyLimit) {  // grown since it was looked at
    FailAndUndo(EFBIG);
    return;
  }
  while (Save.EarlierKept < st.st_size) {
    ssize_t n =
        CallPread(fd, Save.EarlierBytes + Save.EarlierKept,
                  static_cast<std::size_t>(st.st_size - Save.EarlierKept), Save.EarlierKept);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      FailAndUndo(errno);
      return;
    }
    if (n == 0) break;
    Save.EarlierKept += n;
  }
  Save.EarlierSize = Save.EarlierKept;
  Save.EarlierKnown = true;
}

void WriteInPlace(const uint8_t* data, long size) {
  if (Save.Written + size > SaveCopyLimit) {  // beyond what could be written back
    FailAndUndo(EFBIG);
    return;
  }
  bool cutShort = false;
  for (long done = 0; done < size;) {
    ++FileState.WriteCalls;
    Save.Changed = true;
    ssize_t n = CallPwrite(Save.Fd, data + done, static_cast<std::size_t>(size - done),
                           Save.Written + done);
    BreakDuringSave();
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FailAndUndo(n == 0 ? ENOSPC : errno, nullptr, cutShort ? 101 : 0);
      return;
    }
    if (n < size - done) cutShort = true;
    done += n;
  }
}

// The end of an in-place save: the file cut to the new length and flushed.
void CommitInPlace() {
  if (Save.EarlierSize > Save.Written && CallFtruncate(Save.Fd, Save.Written) != 0) {
    FailAndUndo(errno);
    return;
  }
  if (CallFsync(Save.Fd) != 0) {
    FailAndUndo(errno);
    return;
  }
  // Flushed: the new bytes stand whatever the close says, and a stop now
  // would report a save that is done.
  Save.Active = false;
  CallClose(Save.Fd);
}

// Opens a device or a FIFO to be written directly. A FIFO without a reader
// is waited for, with the window alive.
void BeginStream(FileKind kind) {
  bool fifo = kind == FileKind::Fifo;
  int flags = O_WRONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : O_TRUNC);
  for (;;) {
    int fd = CallOpen(Save.Target, flags);
    if (fd >= 0) {
      Save.Way = SaveWay::Stream;
      Save.Fd = fd;
      Save.Waits = fifo || kind == FileKind::CharacterDevice || kind == FileKind::Socket;
      Save.Active = true;
      return;
    }
    int err = errno;
    BreakDuringSave();
    if (err == EINTR) continue;
    if (fifo && err == ENXIO) {  // no reader yet
      BackendWaitForDescriptor(-1, StreamWait::Write);
      BreakDuringSave();
      continue;
    }
    Fail(err, Save.Target);
    return;
  }
}

void WriteStream(const uint8_t* data, long size) {
  for (long done = 0; done < size;) {
    if (Save.Waits) {
      BackendWaitForDescriptor(Save.Fd, StreamWait::Write);
      BreakDuringSave();
    }
    ++FileState.WriteCalls;
    ssize_t n = CallWrite(Save.Fd, data + done, static_cast<std::size_t>(size - done));
    BreakDuringSave();
    if (n < 0) {
      if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && Save.Waits)) continue;
      FailAndUndo(errno);
      return;
    }
    if (n == 0) {
      FailAndUndo(ENOSPC, nullptr, 101);
      return;
    }
    done += n;  // a pipe or a device may take a write in parts
  }
}

void CommitStream() {
  Save.Active = false;
  if (Save.Fd != STDOUT_FILENO && CallClose(Save.Fd) != 0 && errno != EINTR) Fail(errno);
}

// The new file beside the target, with the target's owner, group, mode and
// attributes, or for a new name the mode that the umask leaves.
void BeginReplace(const SaveFacts& facts) {
  SafeLook look;
  look.Exact = true;
  if (facts.LookError == 0) {
    look.Mode = facts.Mode & 07777;
    look.Uid = facts.Uid;
    look.Gid = facts.Gid;
    look.AttributesFrom = Save.Target;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    look.Mode = 0666 & ~mask;
  }
  Save.Way = SaveWay::Replace;
  Save.Writer = SafeWrite{};
  Save.Writer.Between = BreakDuringSave;
  Save.Active = true;
  int err = SafeWriteOpen(Save.Writer, Save.Target, look);
  if (err != 0) FailAndUndo(err, Save.Target);
}
}  // namespace

void FileCreateSave(std::string_view name) {
  IoError = 0;
  UndoSave();
  Save = SaveState{};
  AtProgramEnd(UndoSave);
  if (name.empty()) {
    std::strcpy(Save.Name, "standard output");
    Save.Way = SaveWay::Stream;
    Save.Fd = STDOUT_FILENO;
    struct stat st;
    Save.Waits = fstat(STDOUT_FILENO, &st) == 0 &&
                 (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
    Save.Active = true;
    return;
  }
  char path[SystemNameLimit + 1];
  NameToPath(name, path);
  std::strcpy(Save.Name, path);
  bool untrusted = false;
  if (!ResolveLinks(path, Save.Target, untrusted)) {
    FailFileStep(errno, path, path, 0,
                 untrusted ? "a link that another user made in a shared folder" : nullptr);
    return;
  }
  SaveFacts facts = LookAtSaveTarget(Save.Target);
  SaveChoice choice = ChooseSaveWay(facts);
  switch (choice.Way) {
    case SaveWay::Refuse:
      FailFileStep(choice.Error, path, Save.Target, choice.Number, choice.Cause);
      return;
    case SaveWay::Stream:
      BeginStream(facts.Kind);
      return;
    case SaveWay::InPlace:
      BeginInPlace();
      return;
    case SaveWay::Replace:
      BeginReplace(facts);
      return;
  }
}

void FileCheckSaveFolder(std::string_view name) {
  IoError = 0;
  if (name.empty()) return;
  char path[SystemNameLimit + 1], dir[PATH_MAX];
  NameToPath(name, path);
  DirectoryOf(path, dir);
  struct stat st;
  if (CallStat(dir, &st) != 0)
    FailFileStep(errno, path, path);
  else if (!S_ISDIR(st.st_mode))
    FailFileStep(ENOTDIR, path, path);
}

void FileWriteSave(const uint8_t* data, long size) {
  IoError = 0;
  if (!Save.Active) {
    Fail(EBADF);
    return;
  }
  switch (Save.Way) {
    case SaveWay::Stream:
      WriteStream(data, size);
      break;
    case SaveWay::Replace: {
      FileState.WriteCalls += 1;
      int err = SafeWriteBytes(Save.Writer, data, size);
      if (err != 0) FailAndUndo(err, nullptr, Save.Writer.CutShort ? 101 : 0);
      break;
    }
    case SaveWay::InPlace:
      WriteInPlace(data, size);
      break;
    case SaveWay::Refuse:
      Fail(EBADF);
      break;
  }
  if (IoError == 0) Save.Written += size;
}

void FileCommitSave() {
  IoError = 0;
  if (!Save.Active) {
    Fail(EBADF);
    return;
  }
  switch (Save.Way) {
    case SaveWay::Stream:
      CommitStream();
      return;
    case SaveWay::Replace: {
      int err = SafeWriteCommit(Save.Writer);
      if (err != 0) {
        FailAndUndo(err, Save.Target);
        return;
      }
      Save.Active = false;
      return;
    }
    case SaveWay::InPlace:
      CommitInPlace();
      return;
    case SaveWay::Refuse:
      Fail(EBADF);
      return;
  }
}
