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

const char Usage[] =
    "Usage: vurnmap [OPTION]... [FILE|FOLDER]\n"
    "Edit a level map of the VURN labyrinth game: FILE, or map.txt in the\n"
    "current folder. The title waits for Enter, then the map shows; for a\n"
    "FOLDER, the pack view of its levels (its .txt files) shows first.\n"
    "\n"
    "Options:\n"
    "  -s, --scale N     open the window at N times 640 x 480 (1 to 16; by\n"
    "                    default the largest that fits the screen)\n"
    "  -f, --fullscreen  start in fullscreen\n"
    "  -n, --new         start on an empty map named FILE (or map.txt); the\n"
    "                    first save writes it\n"
    "      --desktop     as started from the desktop menu: work in FILE's own\n"
    "                    folder, or without FILE in the level folder\n"
    "                    $XDG_DATA_HOME/vurnmap (by default ~/.local/share/vurnmap),\n"
    "                    which gets the sample level as map.txt, and start in\n"
    "                    the pack view when it holds more than one level; an\n"
    "                    empty name at \"Where to save?\" keeps the file's name;\n"
    "                    a failure shows its message in the window and waits\n"
    "                    for a key before the program ends\n"
    "  -h, --help        show this help and end\n"
    "  -V, --version     show the version and end\n"
    "\n"
    "Keys:\n"
    "  arrow keys      move the cursor      1 ... 9, a, b  choose a brush\n"
    "  Space           paint the cell       z / x          continuous painting on/off\n"
    "  s               save (asks a name)   o, O           open another file\n"
    "  r               reload the file      q, Q           quit (no question asked)\n"
    "  Ctrl+Z, Ctrl+Y  undo / redo          Alt+Enter, F11 fullscreen on / off\n"
    "  Alt+Up          the pack view        Alt+Left/Right previous / next level\n"
    "  left mouse      paint, or drag       right mouse    pick the cell's brush\n"
    "Keys act by their PC codes: PgDn quits, End opens, H K M P move the cursor,\n"
    "and only lower-case s r a b z x act.\n"
    "\n"
    "The pack view shows the levels of the map's folder, in the order of their\n"
    "names or of its pack.txt (one name a line), each with its lint mark: + clean,\n"
    "? warnings, ! errors, x unreadable. Arrow keys, PgUp, PgDn and the mouse\n"
    "choose; Enter or a click opens; n new level, c copy, r rename, d delete (to\n"
    "the trash), u take the delete back, < > move earlier / later (writes\n"
    "pack.txt), Esc back to the map, q quit. Leaving a level with unsaved edits\n"
    "asks first: Y saves them, N keeps them in FILE.rescue, Esc stays.\n"
    "\n"
    "Drawing tools (each one stroke of undo; Esc cancels a drag):\n"
    "  Shift+left drag  line                Ctrl+left drag   rectangle\n"
    "  Ctrl+Shift+left  filled rectangle    Alt+left click   fill (or double-click)\n"
    "  middle drag      copy to the stamp   Ctrl+middle      cut to the stamp\n"
    "  Shift+middle     place the stamp\n"
    "  Ctrl+K mark the corner; from it to the cursor: Ctrl+L line, Ctrl+R\n"
    "  rectangle, Ctrl+B filled one, Ctrl+N copy, Ctrl+X cut; at the cursor:\n"
    "  Ctrl+G fill, Ctrl+V place the stamp; Ctrl+E, Ctrl+U, Ctrl+T turn the stamp\n"
    "  left-right, top-bottom, half a turn; Ctrl+W mirror: off, left-right,\n"
    "  top-bottom, both.\n"
    "\n"
    "Exit status: 0 after a quit; the error number after a failure (2 file not\n"
    "found, 3 path not found, 5 access denied, 101 disk full, 106 not a number);\n"
    "255 after a break; 1 without a display or when it is lost; 2 for a wrong\n"
    "command line. Unsaved edits go to FILE.rescue at every end; a recovery copy\n"
    "in ~/.local/state/vurnmap keeps them against a kill or a power cut.\n"
    "The manual page vurnmap(1) tells the whole key table and the file format.\n";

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
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "vurnmap: standard output: %s\n", std::strerror(errno));
  return 1;
}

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
        std::fputs(Usage, stdout);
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
