#include "keep/StateFolder.h"

#include <cerrno>
#include <cstring>

#include "os/Folders.h"
#include "os/KeptFiles.h"
#include "os/Processes.h"
#include "runtime/BoundedText.h"

namespace {
constexpr std::size_t EscapedTail = 200;  // of a path in a file name, within NAME_MAX

struct StateFolderState {
  char Folder[PATH_MAX] = {};      // empty when there is none
  char Why[PATH_MAX] = {};         // why there is none
  char WorkingDir[PATH_MAX] = {};  // where relative map names lead
};
StateFolderState State;

// Why there is no state folder: "subject: cause", or the cause alone.
void NoteWhy(const char* subject, const char* cause) {
  BoundedText why{State.Why, sizeof State.Why};
  if (subject[0]) {
    why.Add(subject);
    why.Add(": ");
  }
  why.Add(cause);
}

bool Find() {
  switch (UserStateFolder("vurnmap", State.Folder)) {
    case FolderName::Named:
      break;
    case FolderName::NoHome:
      NoteWhy("", "neither XDG_STATE_HOME nor HOME is set");
      return false;
    case FolderName::TooLong:
      NoteWhy("", "the state folder's name is too long");
      return false;
  }
  // Each missing folder on the way is made private, as the state folder;
  // a file of that name is no folder of this user's.
  int err = MakeFolders(State.Folder, FolderAccess::Private);
  if (err != 0 && !NameTaken(State.Folder)) {
    NoteWhy(State.Folder, std::strerror(err));
    return false;
  }
  if (!OwnPrivateFolder(State.Folder)) {
    NoteWhy(State.Folder, "not a folder of this user");
    return false;
  }
  return true;
}
}  // namespace

bool FindStateFolder() {
  WorkingFolder(State.WorkingDir);
  if (Find()) return true;
  State.Folder[0] = '\0';
  return false;
}

const char* StateFolder() {
  return State.Folder;
}

const char* StateFolderWhy() {
  return State.Why;
}

bool AbsoluteName(const char* name, char (&out)[PATH_MAX]) {
  BoundedText a{out, sizeof out};
  if (name[0] != '/') {
    a.Add(State.WorkingDir);
    if (a.Length == 0 || out[a.Length - 1] != '/') a.Add("/");
  }
  a.Add(name);
  return a.Whole;
}

bool StateNameOf(const char* mapPath, char (&out)[PATH_MAX]) {
  if (!State.Folder[0]) return false;
  char absolute[PATH_MAX];
  bool fits = AbsoluteName(mapPath, absolute);
  BoundedText n{out, sizeof out};
  n.Add(State.Folder);
  n.Add("/");
  std::size_t length = std::strlen(absolute);
  const char* from = length > EscapedTail ? absolute + length - EscapedTail : absolute;
  for (; *from; ++from) n.Add(*from == '/' ? "%" : from, 1);
  return fits && n.Whole;
}

void ResetStateFolder() {
  State = {};
}
