// The program's entry: the command line, then the window and the editor.
#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Editor.h"
#include "editor/LevelFolder.h"
#include "editor/Usage.h"
#include "map/Pack.h"
#include "os/FileFacts.h"
#include "os/FilePaths.h"
#include "os/Folders.h"
#include "os/WorkFolder.h"
#include "pc/System.h"
#include "runtime/CommandLine.h"
#include "runtime/Notice.h"
#include "runtime/RunError.h"

namespace {
constexpr int MaxScale = 16;                     // as the message below says
constexpr std::size_t NameLimit = PATH_MAX - 1;  // the longest path the system takes

// One line on standard error, then exit code 2: the text, with `quoted`
// between quotes before `after` when given.
[[noreturn]] void WrongCommandLine(const char* text, const char* quoted = nullptr,
                                   const char* after = "") {
  std::string line = text;
  if (quoted) line = line + "'" + quoted + "'" + after;
  EndOnWrongCommandLine("vurnmap", line);
}

// Exit code 0 when standard output took everything, else 1 with the cause.
int FinishOutput() {
  // Output to a file or pipe is buffered, so a full disk may show only at the flush; ferror
  // catches a write that failed before it.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "vurnmap: standard output: %s\n", std::strerror(errno));
  return 1;
}

// The whole text must be one decimal number: for "4x" strtol stops at the x and *end is not null,
// so it is refused. A number too large for long comes back as LONG_MAX or LONG_MIN and fails the
// range test, which also makes the cast to int lossless.
int ScaleArgument(const char* text) {
  char* end = nullptr;
  long scale = std::strtol(text, &end, 10);
  if (!*text || *end || scale < 1 || scale > MaxScale)
    WrongCommandLine("--scale takes a whole number from 1 to 16, not ", text);
  return static_cast<int>(scale);
}

// The sample level as installed, found from where the program is.
const char* SampleLevel() {
  static char program[PATH_MAX], sample[PATH_MAX];
  ProgramPath(program);
  return FindSampleLevel(program, sample) ? sample : nullptr;
}

// The value lies above every character code, so in the switch it cannot be taken for a short
// option's letter.
constexpr int DesktopOption = 1000;  // --desktop has no short form
}  // namespace

int main(int argc, char** argv) {
  static const option Options[] = {{"scale", required_argument, nullptr, 's'},
                                   {"fullscreen", no_argument, nullptr, 'f'},
                                   {"new", no_argument, nullptr, 'n'},
                                   {"desktop", no_argument, nullptr, DesktopOption},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};
  WindowSettings window;
  MapStart start = MapStart::LoadFile;
  bool desktop = false;
  opterr = 0;  // the messages below are the program's own
  for (int c; (c = getopt_long(argc, argv, ":s:fnhV", Options, nullptr)) != -1;) {
    switch (c) {
      case 'n':
        start = MapStart::NewMap;
        break;
      case DesktopOption:
        desktop = window.ShowStops = DesktopMode = true;
        break;
      case 's':
        window.Scale = ScaleArgument(optarg);
        break;
      case 'f':
        window.Fullscreen = true;
        break;
      case 'h':
        std::fputs(UsageText, stdout);
        return FinishOutput();
      case 'V':
        std::printf("vurnmap (%s) %s\n%s\n", ProgramTitle, VURN_VERSION, VersionNotice);
        return FinishOutput();
      case ':':
        WrongCommandLine("option --scale needs a number");
      default: {
        // A known option that fails can only be a long one given a value.
        char shortOption[] = {'-', static_cast<char>(optopt), '\0'};
        if (optopt == DesktopOption || (optopt && std::strchr("fnhV", optopt)))
          WrongCommandLine("option ", argv[optind - 1], " takes no value");
        WrongCommandLine("unknown option ", optopt ? shortOption : argv[optind - 1]);
      }
    }
  }
  const char* mapFile = "map.txt";
  bool named = optind < argc;
  if (named) mapFile = argv[optind++];
  if (optind < argc) WrongCommandLine("one file at most, and ", argv[optind], " is a second");
  if (std::strlen(mapFile) > NameLimit) {
    std::fprintf(stderr, "vurnmap: %s: the name is longer than %zu characters\n", mapFile,
                 NameLimit);
    return UsageError;
  }
  if (!*mapFile && start == MapStart::NewMap)
    WrongCommandLine("--new needs a file name, not an empty one");
  if (named && IsFolder(mapFile)) {
    if (start == MapStart::NewMap) WrongCommandLine("--new needs a file name, not a folder");
    start = MapStart::Pack;
  }

  static LevelFolderStart folder;
  char folderPath[PATH_MAX];
  if (desktop && !named && LevelFolderPath(folderPath)) {
    folder = EnterLevelFolder(folderPath, start == MapStart::NewMap ? nullptr : SampleLevel());
    mapFile = folder.MapFile;
    if (folder.Start == MapStart::NewMap) start = MapStart::NewMap;
    std::vector<LevelEntry> levels;
    if (start == MapStart::LoadFile && PackLevels(".", levels) == 0 && levels.size() > 1) {
      start = MapStart::Pack;
      mapFile = folder.Folder;
    }
  }
  // A file opened from the desktop is worked on in its own folder, where
  // the names typed in the dialogs then go.
  static char fileFolder[PATH_MAX];
  if (desktop && named && BaseOf(mapFile)[0] && BaseOf(mapFile) != mapFile) {
    DirectoryOf(mapFile, fileFolder);
    if (EnterFolder(fileFolder) == 0) mapFile = BaseOf(mapFile);  // else the load says why
  }

  OpenPlatform(window);
  if (folder.Refused) {
    NoteStopCause(folder.RefusedName, folder.Refused);
    RunError(5, StopSite::LevelFolder);
  }
  ProgramMain(mapFile, start);
}
