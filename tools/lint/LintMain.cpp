// vurnmap-lint: says how the editor will read map files, before the game
// does. Exit code 0 when nothing is found, 1 when there are findings, 2 when
// a file cannot be read or the command line is wrong.
#include <dirent.h>
#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFiles.h"
#include "lint/MapLint.h"
#include "runtime/BoundedText.h"
#include "runtime/CommandLine.h"

namespace {
const char Usage[] =
    "Usage: vurnmap-lint [OPTION]... MAP|FOLDER...\n"
    "Says, per map file and with line and column, how the VURN map maker will read\n"
    "it: line ends, row lengths and the shift they cause, the numbers of the first\n"
    "line, bytes of no cell kind, bytes after the last row, the file's size; and\n"
    "about the level: start cells, the exit, points against the minimal score, keys\n"
    "against doors, and what cannot be reached from a start (this assumes the\n"
    "game's moves: up, down, left or right onto any cell but a block).\n"
    "Each finding is a line FILE:LINE:COLUMN: error: ... or warning: ...; findings\n"
    "of one kind on consecutive lines come as one, with their lines and count.\n"
    "A FOLDER stands for its regular files whose names end in .txt, in the order of\n"
    "their names, and is followed by a summary line. A MAP of - reads standard input.\n"
    "\n"
    "  -j, --json              one JSON object per file, one a line, with every\n"
    "                          finding, and one per folder with its summary\n"
    "  -m, --max-findings N    at most N findings per file (default 20; 0: all),\n"
    "                          then how many more there were\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "Exit status: 0 nothing found, 1 findings, 2 a file could not be read or the\n"
    "command line is wrong.\n";

constexpr int DefaultMaxFindings = 20;  // a screenful with the lines around it

void Complain(const std::string& text) {
  std::fprintf(stderr, "vurnmap-lint: %s\n", text.c_str());
}

[[noreturn]] void WrongCommandLine(const std::string& text) {
  EndOnWrongCommandLine("vurnmap-lint", text);
}

struct Tally {
  int Files = 0, Findings = 0, FilesWithErrors = 0;
};

struct Run {
  bool Json = false;
  int MaxFindings = DefaultMaxFindings;
  int Code = 0;
};

// Checks one file and writes its findings; adds it to `tally`.
void LintFile(Run& run, const std::string& file, Tally& tally) {
  std::string shown = file == "-" ? "standard input" : file;
  std::vector<uint8_t> bytes;
  std::string cause = ReadWholeFile(file, bytes);
  ++tally.Files;
  if (!cause.empty()) {
    Complain(EscapedText(shown) + ": " + cause);
    if (run.Json) std::fputs(ReadErrorAsJson(shown, cause).c_str(), stdout);
    ++tally.FilesWithErrors;
    run.Code = 2;
    return;
  }
  std::vector<LintFinding> findings = LintMapBytes(bytes.data(), static_cast<long>(bytes.size()));
  std::string out =
      run.Json ? FindingsAsJson(shown, findings) : FindingsAsText(shown, findings, run.MaxFindings);
  std::fputs(out.c_str(), stdout);
  tally.Findings += static_cast<int>(findings.size());
  if (HasErrors(findings)) ++tally.FilesWithErrors;
  if (!findings.empty() && run.Code == 0) run.Code = 1;
}

// The map files of a folder: its regular files ending in ".txt", sorted by
// name; false with the cause when the folder cannot be read.
bool MapFilesIn(const std::string& folder, std::vector<std::string>& files, std::string& cause) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    cause = std::strerror(errno);
    return false;
  }
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name, path = prefix + name;
    struct stat st;
    if (name.size() > 4 && name.ends_with(".txt") && stat(path.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      files.push_back(path);
    errno = 0;
  }
  bool read = errno == 0;
  if (!read) cause = std::strerror(errno);
  closedir(dir);
  std::sort(files.begin(), files.end());
  return read;
}

void LintFolder(Run& run, const std::string& folder) {
  std::vector<std::string> files;
  std::string cause;
  if (!MapFilesIn(folder, files, cause)) {
    Complain(EscapedText(folder) + ": " + cause);
    if (run.Json) std::fputs(ReadErrorAsJson(folder, cause).c_str(), stdout);
    run.Code = 2;
    return;
  }
  Tally tally;
  for (const std::string& file : files) LintFile(run, file, tally);
  if (run.Json) {
    std::string out =
        FolderSummaryAsJson(folder, tally.Files, tally.Findings, tally.FilesWithErrors);
    std::fputs(out.c_str(), stdout);
  } else {
    std::printf("%s: %d %s, %d %s, %d %s with errors\n", EscapedText(folder).c_str(), tally.Files,
                tally.Files == 1 ? "file" : "files", tally.Findings,
                tally.Findings == 1 ? "finding" : "findings", tally.FilesWithErrors,
                tally.FilesWithErrors == 1 ? "file" : "files");
  }
}

int MaxFindingsArgument(const char* text) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < 0 || n > 1000000 || errno != 0 || *text == '-' || *text == '+')
    WrongCommandLine(std::string("--max-findings takes a whole number from 0 on, not '") + text +
                     "'");
  return static_cast<int>(n);
}
}  // namespace

int main(int argc, char** argv) {
  static const option Options[] = {{"json", no_argument, nullptr, 'j'},
                                   {"max-findings", required_argument, nullptr, 'm'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};
  Run run;
  opterr = 0;  // the messages below are the program's own
  for (int c; (c = getopt_long(argc, argv, ":jm:hV", Options, nullptr)) != -1;) {
    switch (c) {
      case 'j':
        run.Json = true;
        break;
      case 'm':
        run.MaxFindings = MaxFindingsArgument(optarg);
        break;
      case 'h':
        std::fputs(Usage, stdout);
        return FinishStandardOutput("vurnmap-lint", 0, UsageError);
      case 'V':
        std::printf("vurnmap-lint %s\n", VURN_VERSION);
        return FinishStandardOutput("vurnmap-lint", 0, UsageError);
      case ':':
        WrongCommandLine(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        WrongCommandLine(UnknownOption(argv[optind - 1], optopt, "jhV"));
    }
  }
  if (optind == argc) WrongCommandLine("no map file given");
  Tally files;
  for (int i = optind; i < argc; ++i) {
    std::string arg = argv[i];
    struct stat st;
    if (arg != "-" && stat(arg.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      LintFolder(run, arg);
    else
      LintFile(run, arg, files);
  }
  return FinishStandardOutput("vurnmap-lint", run.Code, UsageError);
}
