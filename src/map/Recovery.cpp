#include "map/Recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/Rescue.h"
#include "os/FilePaths.h"
#include "os/SafeWrite.h"
#include "pc/Input.h"
#include "pc/System.h"

namespace {
constexpr long DelayMs = 1000;  // the most a crash may lose
constexpr char Heading[] = "VURN map maker recovery copy\n";
constexpr char Suffix[] = ".recovery";
constexpr std::size_t EscapedTail = 200;  // of a path in a file name, within NAME_MAX
constexpr long CopyLimit = 3 * PATH_MAX + 256 + MapFileMaxSize;

char Folder[PATH_MAX];         // the state folder; empty when there is none
char FolderWhy[PATH_MAX];      // why there is none
bool FolderSaid = false;       // the missing folder or a failed write said once
char WorkingDir[PATH_MAX];     // where relative map names lead
long Pid = 0;                  // this process, as its copies name it
unsigned long long Start = 0;  // its start, in clock ticks since boot (0: unknown)
char BootId[64];               // this boot of the system ("" unknown)

char CopyPath[PATH_MAX];  // this run's copy, empty while there is none
uint8_t CopyBytes[CopyLimit];
long CopySize = 0;
long PendingSince = -1;  // when the map first differed from the copy

char Notes[2048];  // what the start said about the copies of ended runs
std::size_t NotesLength = 0;

char NextPath[PATH_MAX];  // the copy as it would be written now
uint8_t NextBytes[CopyLimit];
long NextSize = 0;

void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

// ---- Text without the formatted-output functions (some runs in handlers) ----

struct Text {
  char* Out;
  std::size_t Limit;
  std::size_t Length = 0;
  bool Whole = true;
  void Add(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (Length + 1 >= Limit) {
        Whole = false;
        break;
      }
      Out[Length++] = s[i];
    }
    Out[Length] = '\0';
  }
  void Add(const char* s) { Add(s, std::strlen(s)); }
  void Number(unsigned long long value) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (n > 0) Add(&digits[--n], 1);
  }
};

// A line of the start's, also kept for the screen.
void Note(const char* text) {
  Say(text);
  Text notes{Notes + NotesLength, sizeof Notes - NotesLength};
  notes.Add(text);
  NotesLength += notes.Length;
}

// A path made absolute against the working folder.
void Absolute(const char* name, Text& out) {
  if (!IsWholePath(name)) {
    out.Add(WorkingDir);
    if (out.Length == 0 || out.Out[out.Length - 1] != '/') out.Add("/");
  }
  out.Add(name);
}

// A path as one file name: each '/' as '%', the end of a long one kept.
void NameOfPath(const char* path, Text& out) {
  std::size_t length = std::strlen(path);
  const char* from = length > EscapedTail ? path + length - EscapedTail : path;
  for (; *from; ++from) out.Add(PartsPath(*from) ? "%" : from, 1);
}

// The lines of a copy keep a name whole: '%', CR and LF as %25, %0D, %0A.
void AddEscaped(Text& out, const char* s) {
  for (; *s; ++s) {
    if (*s == '%' || *s == '\n' || *s == '\r') {
      const char* hex = "0123456789ABCDEF";
      char code[3] = {'%', hex[(*s >> 4) & 15], hex[*s & 15]};
      out.Add(code, 3);
    } else {
      out.Add(s, 1);
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const char* s, std::size_t n, char (&out)[PATH_MAX]) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '%') {
      if (i + 2 >= n) return false;
      int high = HexValue(s[i + 1]), low = HexValue(s[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0' || length + 1 >= PATH_MAX) return false;
    out[length++] = c;
  }
  out[length] = '\0';
  return length > 0;
}

// ---- The process and its identity ----

// The start time of a process (field 22 of /proc/PID/stat), 0 when unknown;
// `ended` is set for a process that has ended but not been reaped.
unsigned long long StartOf(long pid, bool& ended) {
  ended = false;
  char buffer[1024];
  char name[64];
  Text p{name, sizeof name};
  p.Add("/proc/");
  p.Number(static_cast<unsigned long long>(pid));
  p.Add("/stat");
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return 0;
  buffer[n] = '\0';
  const char* at = std::strrchr(buffer, ')');
  if (!at) return 0;
  ++at;
  for (int field = 3; field <= 22; ++field) {
    while (*at == ' ') ++at;
    if (field == 3) ended = *at == 'Z' || *at == 'X';
    if (field == 22) return std::strtoull(at, nullptr, 10);
    while (*at && *at != ' ') ++at;
  }
  return 0;
}

void ReadBootId() {
  BootId[0] = '\0';
  int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n = read(fd, BootId, sizeof BootId - 1);
  close(fd);
  if (n <= 0) n = 0;
  BootId[n] = '\0';
  for (char* c = BootId; *c; ++c)
    if (*c == '\n' || *c == ' ') *c = '\0';
}

// Whether the process that wrote a copy still runs: the same number, the
// same start and the same boot.
bool StillRuns(long pid, unsigned long long start, const char* boot) {
  if (pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  if (boot[0] && BootId[0] && std::strcmp(boot, BootId) != 0) return false;
  bool ended;
  unsigned long long now = StartOf(pid, ended);
  if (ended) return false;
  return !(start && now && start != now);
}

// ---- The state folder ----

// Why there is no state folder: "subject: cause", or the cause alone.
void Why(const char* subject, const char* cause) {
  Text why{FolderWhy, sizeof FolderWhy};
  if (subject[0]) {
    why.Add(subject);
    why.Add(": ");
  }
  why.Add(cause);
}

bool FindFolder() {
  Folder[0] = '\0';
  Text base{Folder, sizeof Folder};
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && IsWholePath(state)) {
    base.Add(state);
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !IsWholePath(home)) {
      passwd* user = getpwuid(geteuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (!home || !IsWholePath(home)) {
      Why("", "neither XDG_STATE_HOME nor HOME is set");
      return false;
    }
    base.Add(home);
    base.Add("/.local/state");
  }
  base.Add("/vurnmap");
  if (!base.Whole) {
    Why("", "the state folder's name is too long");
    Folder[0] = '\0';
    return false;
  }
  // Each missing folder on the way is made private, as the state folder.
  for (char* slash = std::strchr(Folder + 1, '/');; slash = std::strchr(slash + 1, '/')) {
    if (slash) *slash = '\0';
    bool made = mkdir(Folder, 0700) == 0 || errno == EEXIST;
    int err = errno;
    if (slash) *slash = '/';
    if (!made && !slash) {
      Why(Folder, std::strerror(err));
      Folder[0] = '\0';
      return false;
    }
    if (!slash) break;
  }
  // Someone else's folder (or a file) at that name is no place for copies.
  struct stat st;
  if (stat(Folder, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    Why(Folder, "not a folder of this user");
    Folder[0] = '\0';
    return false;
  }
  if ((st.st_mode & 077) != 0) chmod(Folder, 0700);
  return true;
}

// ---- This run's copy ----

void BuildNext() {
  char base[PATH_MAX], absolute[PATH_MAX];
  RescueBaseOf(MapInFileName(), base);
  Text a{absolute, sizeof absolute};
  Absolute(base, a);

  Text path{NextPath, sizeof NextPath};
  path.Add(Folder);
  path.Add("/");
  NameOfPath(absolute, path);
  path.Add(".");
  path.Number(static_cast<unsigned long long>(Pid));
  path.Add(Suffix);

  Text head{reinterpret_cast<char*>(NextBytes), sizeof NextBytes - MapFileMaxSize};
  head.Add(Heading);
  head.Add("process ");
  head.Number(static_cast<unsigned long long>(Pid));
  head.Add(" ");
  head.Number(Start);
  head.Add(" ");
  head.Add(BootId[0] ? BootId : "-");
  head.Add("\nrescue ");
  AddEscaped(head, absolute);
  head.Add("\n\n");
  // The depth for the game's bots as the map's file has it, as the rescue
  // copy has it.
  NextSize = static_cast<long>(head.Length) +
             FormatMapGrid(Map, MinScore, MapInFileWaveDepth(), NextBytes + head.Length);
}

long CopyDue(long nowMs) {
  if (!MapEdited()) {
    DropRecoveryCopy();
    PendingSince = -1;
    return -1;
  }
  if (!Folder[0]) {
    if (!FolderSaid) {
      FolderSaid = true;
      Say("vurnmap: no recovery copies: ");
      Say(FolderWhy);
      Say("\n");
    }
    return -1;
  }
  BuildNext();
  if (CopyPath[0] && std::strcmp(CopyPath, NextPath) == 0 && CopySize == NextSize &&
      std::memcmp(CopyBytes, NextBytes, static_cast<std::size_t>(NextSize)) == 0) {
    PendingSince = -1;
    return -1;
  }
  if (PendingSince < 0) PendingSince = nowMs;
  long left = PendingSince + DelayMs - nowMs;
  return left > 0 ? left : 0;
}

// Signals wait while the copy is written, so that an end meets either the
// earlier copy or the new one.
void WriteCopy(long nowMs) {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  int err = WriteFileSafely(NextPath, NextBytes, NextSize, SafeLook{});  // 0600
  const char* why = err ? ReasonText(err) : nullptr;
  if (!why) {
    if (CopyPath[0] && std::strcmp(CopyPath, NextPath) != 0) unlink(CopyPath);
    std::memcpy(CopyPath, NextPath, sizeof CopyPath);
    std::memcpy(CopyBytes, NextBytes, static_cast<std::size_t>(NextSize));
    CopySize = NextSize;
    PendingSince = -1;
  } else {
    PendingSince = nowMs;  // tried again a second later
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (why && !FolderSaid) {
    FolderSaid = true;
    Say("vurnmap: recovery copy ");
    Say(NextPath);
    Say(": ");
    Say(why);
    Say("\n");
  }
}

// ---- Copies of ended runs ----

struct LeftCopy {
  long Pid = 0;
  unsigned long long Start = 0;
  char Boot[64] = {};
  char Rescue[PATH_MAX] = {};  // the name whose ".rescue" takes the edits
  const uint8_t* Map = nullptr;
  long MapSize = 0;
};

// Reads the lines at the head of a copy; false for a file that is none.
bool ParseCopy(const uint8_t* bytes, long size, LeftCopy& copy) {
  const char* text = reinterpret_cast<const char*>(bytes);
  long headingLength = static_cast<long>(sizeof Heading - 1);
  if (size < headingLength || std::memcmp(text, Heading, sizeof Heading - 1) != 0) return false;
  long at = headingLength;
  auto line = [&](const char*& start, long& length) {
    start = text + at;
    const void* end = std::memchr(start, '\n', static_cast<std::size_t>(size - at));
    if (!end) return false;
    length = static_cast<const char*>(end) - start;
    at += length + 1;
    return true;
  };
  const char* s;
  long n;
  if (!line(s, n) || n < 9 || std::strncmp(s, "process ", 8) != 0) return false;
  char process[160];
  if (n >= static_cast<long>(sizeof process)) return false;
  std::memcpy(process, s, static_cast<std::size_t>(n));
  process[n] = '\0';
  char boot[64];
  if (std::sscanf(process, "process %ld %llu %63s", &copy.Pid, &copy.Start, boot) != 3)
    return false;
  std::snprintf(copy.Boot, sizeof copy.Boot, "%s", std::strcmp(boot, "-") == 0 ? "" : boot);
  if (!line(s, n) || n < 8 || std::strncmp(s, "rescue ", 7) != 0) return false;
  if (!Unescape(s + 7, static_cast<std::size_t>(n - 7), copy.Rescue)) return false;
  if (!line(s, n) || n != 0) return false;
  copy.Map = bytes + at;
  copy.MapSize = size - at;
  return IsWholePath(copy.Rescue);
}

// A copy whose process has ended becomes a rescue copy beside its map, or
// in the state folder when the map's folder cannot take it.
void RescueLeftCopy(const char* path) {
  static uint8_t bytes[CopyLimit];
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  long size = 0;
  for (ssize_t n; size < CopyLimit && (n = read(fd, bytes + size, CopyLimit - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size += n;
  }
  close(fd);
  static LeftCopy copy;
  copy = LeftCopy{};
  if (!ParseCopy(bytes, size, copy)) return;  // not a copy of this program's
  bool self = copy.Pid == Pid && (copy.Start == Start || !Start);
  if (self) {  // an earlier run in this very process (the tests run many)
    unlink(path);
    return;
  }
  if (StillRuns(copy.Pid, copy.Start, copy.Boot)) return;

  char rescue[PATH_MAX];
  int err = KeepRescueCopy(copy.Rescue, copy.Map, static_cast<int>(copy.MapSize), rescue);
  if (err == 0) {
    Note("vurnmap: unsaved edits of an ended run kept in ");
    Note(rescue);
    Note("\n");
    unlink(path);
    return;
  }
  const char* kept = KeepRescueInStateFolder(copy.Rescue, copy.Map, copy.MapSize);
  Note("vurnmap: unsaved edits of an ended run could not be kept in ");
  Note(rescue);
  Note(": ");
  Note(ReasonText(err));
  if (kept) {
    Note("; kept in ");
    Note(kept);
    unlink(path);
  } else {
    Note("; the recovery copy stays in ");
    Note(path);
  }
  Note("\n");
}

bool EndsWith(const char* name, const char* end) {
  std::size_t n = std::strlen(name), e = std::strlen(end);
  return n >= e && std::strcmp(name + n - e, end) == 0;
}

// The process number in the name of a new file that a killed write left
// (".NAME.PID-N"), or 0.
long WriterOf(const char* name) {
  if (name[0] != '.') return 0;
  const char* dot = std::strrchr(name, '.');
  if (!dot || dot == name) return 0;
  char* end = nullptr;
  long pid = std::strtol(dot + 1, &end, 10);
  if (!end || *end != '-' || pid <= 0) return 0;
  std::strtol(end + 1, &end, 10);
  return *end ? 0 : pid;
}

// The copies in the state folder, and the new files that killed writes of
// ended runs left there.
void RescueLeftCopies() {
  DIR* dir = opendir(Folder);
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/%s", Folder, entry->d_name) >= PATH_MAX) continue;
    if (EndsWith(entry->d_name, Suffix)) {
      RescueLeftCopy(path);
      continue;
    }
    long pid = WriterOf(entry->d_name);
    if (pid > 0 && pid != Pid && !StillRuns(pid, 0, "")) unlink(path);
  }
  closedir(dir);
}
}  // namespace

void KeepRecoveryCopies() {
  ResetRecovery();
  if (!getcwd(WorkingDir, sizeof WorkingDir)) WorkingDir[0] = '\0';
  Pid = static_cast<long>(getpid());
  bool ended;
  Start = StartOf(Pid, ended);
  ReadBootId();
  if (FindFolder()) RescueLeftCopies();
  WhileWaiting(CopyDue, WriteCopy);
}

void DropRecoveryCopy() {
  if (!CopyPath[0]) return;
  unlink(CopyPath);
  CopyPath[0] = '\0';
  CopySize = 0;
}

const char* KeepRescueInStateFolder(const char* mapPath, const uint8_t* bytes, long size) {
  static char kept[PATH_MAX];
  if (!Folder[0]) return nullptr;
  char absolute[PATH_MAX], name[PATH_MAX];
  Text a{absolute, sizeof absolute};
  Absolute(mapPath, a);
  Text n{name, sizeof name};
  n.Add(Folder);
  n.Add("/");
  NameOfPath(absolute, n);
  if (!a.Whole || !n.Whole) return nullptr;
  return KeepRescueCopy(name, bytes, static_cast<int>(size), kept) == 0 ? kept : nullptr;
}

const char* RecoveryNotes() {
  return Notes;
}

const char* RecoveryFolder() {
  return Folder;
}

void ResetRecovery() {
  Notes[0] = '\0';
  NotesLength = 0;
  Folder[0] = '\0';
  FolderWhy[0] = '\0';
  FolderSaid = false;
  CopyPath[0] = '\0';
  CopySize = 0;
  PendingSince = -1;
  NextSize = 0;
}
