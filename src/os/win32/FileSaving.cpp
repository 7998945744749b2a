// SPDX-License-Identifier: MIT
// Saving a file on this system, in the ways os/SaveWay.h chooses: a new
// file beside it put in its place (the safe writer), the file itself with
// its earlier bytes kept to write back, or a device written directly. The
// name is the file's own: a link is replaced by the new file's bytes
// through ReplaceFileW's rules.
#include "os/FileSaving.h"

#include <cerrno>
#include <cstring>

#include "Calls.h"
#include "os/FileErrors.h"
#include "os/FileFacts.h"
#include "os/FileState.h"
#include "pc/Backend.h"
#include "pc/TextScreen.h"
#include "runtime/Process.h"

namespace {
SaveState& Save = FileState.Save;

void Fail(int err, const char* path = nullptr, int number = 0) {
  FailFileStep(err, Save.Name, path, number);
}

// Writes the earlier bytes back over an unfinished in-place save, and the
// earlier size: the file stands as it was. Safe in a signal handler.
void RestoreEarlier() {
  // Uncounted: when the undoing fails too, nothing is left to do.
  if (!Save.EarlierKnown || !Save.Changed) return;
  for (long done = 0; done < Save.EarlierKept;) {
    long n = WriteAtDirect(Save.Fd, Save.EarlierBytes + done,
                           static_cast<std::size_t>(Save.EarlierKept - done), done);
    if (n <= 0) return;
    done += n;
  }
  if (_chsize_s(Save.Fd, Save.EarlierSize) == 0) FlushDirect(Save.Fd);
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
      _close(Save.Fd);
      break;
    case SaveWay::Stream:
      if (Save.Fd != 1) _close(Save.Fd);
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

// The target written in place: opened, and its earlier bytes kept.
void BeginInPlace() {
  int fd = CallOpen(Save.Target, _O_RDWR);
  if (fd < 0) {
    Fail(errno, Save.Target);
    return;
  }
  Save.Way = SaveWay::InPlace;
  Save.Fd = fd;
  Save.Active = true;
  FileLook st;
  if (CallLookAtOpen(fd, st) != 0) {
    FailAndUndo(errno);
    return;
  }
  if (st.Size > SaveCopyLimit) {  // grown since it was looked at
    FailAndUndo(EFBIG);
    return;
  }
  while (Save.EarlierKept < st.Size) {
    long n = CallPread(fd, Save.EarlierBytes + Save.EarlierKept,
                       static_cast<std::size_t>(st.Size - Save.EarlierKept), Save.EarlierKept);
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
    long n = CallPwrite(Save.Fd, data + done, static_cast<std::size_t>(size - done),
                        Save.Written + done);
    BreakDuringSave();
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

// Opens a device (NUL, the console, a printer) or a pipe to be written
// directly.
void BeginStream(FileKind kind) {
  int fd = CallOpen(Save.Target, _O_WRONLY);
  BreakDuringSave();
  if (fd < 0) {
    Fail(errno, Save.Target);
    return;
  }
  Save.Way = SaveWay::Stream;
  Save.Fd = fd;
  Save.Waits = kind == FileKind::Fifo;
  Save.Active = true;
}

void WriteStream(const uint8_t* data, long size) {
  for (long done = 0; done < size;) {
    if (Save.Waits) {
      BackendWaitForDescriptor(Save.Fd, StreamWait::Write);
      BreakDuringSave();
    }
    ++FileState.WriteCalls;
    long n = CallWrite(Save.Fd, data + done, static_cast<std::size_t>(size - done));
    BreakDuringSave();
    if (n < 0) {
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
  if (Save.Fd != 1 && CallClose(Save.Fd) != 0) Fail(errno);
}

// The new file beside the target, with the target's owner, group, mode and
// attributes, or for a new name the mode that the umask leaves.
void BeginReplace(const SaveFacts& facts) {
  SafeLook look;
  look.Exact = true;
  if (facts.LookError == 0) {
    look.Mode = facts.Mode & 07777;
    look.AttributesFrom = Save.Target;
  } else {
    look.Mode = NewFilePermissions();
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
    Save.Fd = 1;
    bool known;
    FileLook look = LookOfOpen(1, known);
    Save.Waits = known && look.Kind == FileKind::Fifo;
    Save.Active = true;
    return;
  }
  char path[SystemNameLimit + 1];
  NameToPath(name, path);
  std::strcpy(Save.Name, path);
  std::strcpy(Save.Target, path);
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
  FileLook st;
  if (CallLookAt(dir, st) != 0)
    FailFileStep(errno, path, path);
  else if (st.Kind != FileKind::Folder)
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
