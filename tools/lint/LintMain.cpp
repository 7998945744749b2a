// vurnmap-lint: says how the editor will read map files, before the game
// does. Exit code 0 when nothing worse than warnings is found, 1 for errors
// (or more warnings than allowed), 2 when a file cannot be read or the
// command line is wrong.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/ToolFiles.h"
#include "map/MapLint.h"
#include "runtime/BoundedText.h"
#include "runtime/CommandLine.h"
#include "runtime/Notice.h"

namespace {
const char Usage[] =
    "Usage: vurnmap-lint [OPTION]... MAP|FOLDER...\n"
    "Says, per map file and with line and column, how the VURN map maker will read\n"
    "it: line ends, row lengths and the shift they cause, the numbers of the first\n"
    "line, bytes of no cell kind, bytes after the last row, the file's size; and\n"
    "about the level: start cells, the exit, points against the minimal score, keys\n"
    "against doors, and what cannot be reached from a start (this assumes the\n"
    "game's moves: up, down, left or right onto any cell but a block).\n"
    "Each finding is a line FILE:LINE:COLUMN: error: MESSAGE [KIND] (or warning:);\n"
    "findings about the whole level stand at line 1, column 1. Lines and columns\n"
    "count from 1; cells are named x,y from 0, as --cursor of vurnmap-render takes\n"
    "them. Findings of one kind on consecutive lines come as one, with their lines\n"
    "and count. A FOLDER stands for its regular files whose names end in .txt, in\n"
    "the order of their names (numbers by value) or of its pack.txt (one name a\n"
    "line, the others after), and is followed by a summary line; an entry that\n"
    "cannot be read (a link to nothing) is an error of kind unreadable. A MAP of -\n"
    "reads standard input.\n"
    "\n"
    "  -j, --json              one JSON object per file, one a line, with every\n"
    "                          finding, and one per folder with its summary\n"
    "  -m, --max-findings N    at most N findings per file (default 20; 0: all),\n"
    "                          then how many more there were\n"
    "  -d, --disable KIND      leave out the findings of this kind (repeatable)\n"
    "      --max-warnings N    more than N warnings in all end with exit status 1\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "Exit status: 0 no errors (warnings alone are no failure, unless more than\n"
    "--max-warnings); 1 errors, or too many warnings; 2 a file could not be read or\n"
    "the command line is wrong.\n";

constexpr int DefaultMaxFindings = 20;  // a screenful with the lines around it
// The value lies beyond every character code, so getopt_long's result for it cannot be mistaken
// for a short option.
constexpr int MaxWarningsOption = 256;  // --max-warnings has no short form

void Complain(const std::string& text) {
  std::fprintf(stderr, "vurnmap-lint: %s\n", text.c_str());
}

[[noreturn]] void WrongCommandLine(const std::string& text) {
  EndOnWrongCommandLine("vurnmap-lint", text);
}

// Each folder gets a fresh tally for its summary, while what decides the exit code gathers in
// `Run`.
struct Tally {
  int Files = 0, Findings = 0, FilesWithErrors = 0;
};

// The options from the command line, followed by results gathered over all arguments. The results
// are only ever set or increased, so the order of the files does not change the exit code.
struct Run {
  bool Json = false;
  int MaxFindings = DefaultMaxFindings;
  int MaxWarnings = -1;  // no limit
  // std::less<> lets a lookup compare other string types directly, without building a std::string.
  std::set<std::string, std::less<>> Disabled;
  bool Errors = false, Unreadable = false;
  long Warnings = 0;
};

// A file of a folder that cannot be read: a finding of its own, so that a
// pack's checks never pass over it.
void UnreadableInFolder(Run& run, const std::string& file, const std::string& cause) {
  if (run.Json) {
    std::fputs(ReadErrorAsJson(file, cause).c_str(), stdout);
  } else {
    LintFinding f{"unreadable", 1, 1, "the file cannot be read: " + cause, LintError};
    std::fputs(FindingsAsText(file, {f}).c_str(), stdout);
  }
}

// Checks one file and writes its findings; adds it to `tally`. A folder's
// file (`inFolder`) is opened without waiting and must be a regular file.
void LintFile(Run& run, const std::string& file, Tally& tally, bool inFolder,
              const std::string& problem = "") {
  std::string shown = file == "-" ? "standard input" : file;
  std::vector<uint8_t> bytes;
  // A problem already found while listing the folder stands as the cause, and no read is tried.
  std::string cause = problem.empty() ? ReadWholeFile(file, bytes, inFolder) : problem;
  ++tally.Files;
  if (!cause.empty()) {
    // For a folder's entry the failure is a finding on standard output and counts as one. For a
    // file named on the command line it is a complaint on standard error, with a JSON object
    // besides when JSON is asked for.
    if (inFolder) {
      UnreadableInFolder(run, shown, cause);
      ++tally.Findings;
    } else {
      Complain(EscapedText(shown) + ": " + cause);
      if (run.Json) std::fputs(ReadErrorAsJson(shown, cause).c_str(), stdout);
    }
    ++tally.FilesWithErrors;
    // This flag, unlike `Errors`, leads to exit code 2.
    run.Unreadable = true;
    return;
  }
  std::vector<LintFinding> findings = LintMapBytes(bytes.data(), static_cast<long>(bytes.size()));
  // Disabled kinds are removed before anything is printed or counted, so they affect neither the
  // summary nor the exit code.
  std::erase_if(findings, [&](const LintFinding& f) { return run.Disabled.count(f.Kind) > 0; });
  // The limit on findings applies to text alone; JSON carries them all.
  std::string out =
      run.Json ? FindingsAsJson(shown, findings) : FindingsAsText(shown, findings, run.MaxFindings);
  std::fputs(out.c_str(), stdout);
  // The count is of all findings left, also those the limit kept from being shown: 50 findings
  // with a limit of 20 still add 50.
  tally.Findings += static_cast<int>(findings.size());
  if (HasErrors(findings)) {
    ++tally.FilesWithErrors;
    run.Errors = true;
  }
  run.Warnings += std::count_if(findings.begin(), findings.end(),
                                [](const LintFinding& f) { return f.Severity == LintWarning; });
}

void LintFolder(Run& run, const std::string& folder) {
  std::vector<FolderMap> files;
  std::string cause;
  // A folder that cannot be listed gets no summary, and the run goes on with the next argument.
  if (!MapFilesIn(folder, files, cause)) {
    Complain(EscapedText(folder) + ": " + cause);
    if (run.Json) std::fputs(ReadErrorAsJson(folder, cause).c_str(), stdout);
    run.Unreadable = true;
    return;
  }
  Tally tally;
  // An unreadable entry does not stop the loop; the files after it are still checked.
  for (const FolderMap& file : files) LintFile(run, file.Path, tally, true, file.Problem);
  if (run.Json) {
    std::string out =
        FolderSummaryAsJson(folder, tally.Files, tally.Findings, tally.FilesWithErrors);
    std::fputs(out.c_str(), stdout);
  } else {
    // Each noun follows its own number, as in "maps: 3 files, 1 finding, 1 file with errors".
    std::printf("%s: %d %s, %d %s, %d %s with errors\n", EscapedText(folder).c_str(), tally.Files,
                tally.Files == 1 ? "file" : "files", tally.Findings,
                tally.Findings == 1 ? "finding" : "findings", tally.FilesWithErrors,
                tally.FilesWithErrors == 1 ? "file" : "files");
  }
}

int CountArgument(const char* option, const char* text) {
  char* end = nullptr;
  // strtol sets errno only on failure, so an old value has to be cleared for the test below to
  // mean anything.
  errno = 0;
  long n = std::strtol(text, &end, 10);
  // An empty text, trailing characters ("12x") and a leading sign ("+5", "-0") are refused
  // although strtol would accept or partly read them. The upper bound of 1000000 makes the cast to
  // int lossless.
  if (!*text || *end || n < 0 || n > 1000000 || errno != 0 || *text == '-' || *text == '+')
    WrongCommandLine(std::string(option) + " takes a whole number from 0 on, not '" + text + "'");
  return static_cast<int>(n);
}

void DisableArgument(Run& run, const char* kind) {
  // An unknown kind ends the program, so a misspelt one is not silently without effect.
  if (std::find(LintKinds.begin(), LintKinds.end(), kind) == LintKinds.end())
    WrongCommandLine(std::string("--disable takes a kind of finding, such as no-exit, not '") +
                     kind + "'");
  run.Disabled.insert(kind);
}
}  // namespace

int main(int argc, char** argv) {
  static const option Options[] = {{"json", no_argument, nullptr, 'j'},
                                   {"max-findings", required_argument, nullptr, 'm'},
                                   {"disable", required_argument, nullptr, 'd'},
                                   {"max-warnings", required_argument, nullptr, MaxWarningsOption},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};
  Run run;
  opterr = 0;  // the messages below are the program's own
  // The leading colon in the option string makes getopt_long return ':' for a missing value and
  // '?' for other mistakes, which gives the two cases their own messages.
  for (int c; (c = getopt_long(argc, argv, ":jm:d:hV", Options, nullptr)) != -1;) {
    switch (c) {
      case 'j':
        run.Json = true;
        break;
      case 'm':
        run.MaxFindings = CountArgument("--max-findings", optarg);
        break;
      case 'd':
        DisableArgument(run, optarg);
        break;
      case MaxWarningsOption:
        run.MaxWarnings = CountArgument("--max-warnings", optarg);
        break;
      case 'h':
        // Help and version end the program at once, so options after them are not examined, while
        // a mistake before them is still reported.
        std::fputs(Usage, stdout);
        return FinishStandardOutput("vurnmap-lint", 0, UsageError);
      case 'V':
        std::printf("vurnmap-lint %s\n%s\n", VURN_VERSION, VersionNotice);
        return FinishStandardOutput("vurnmap-lint", 0, UsageError);
      case ':':
        // The option lacking its value is the last argument and has already been stepped over, so
        // it stands at `optind - 1`.
        WrongCommandLine(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        // The flags named here must be the short letters of the options without a value; a new
        // option of that sort has to be added for its message to be right.
        WrongCommandLine(UnknownOption(argv[optind - 1], optopt, "jhV"));
    }
  }
  if (optind == argc) WrongCommandLine("no map file given");
  Tally files;
  for (int i = optind; i < argc; ++i) {
    std::string arg = argv[i];
    FileIdentity id;
    // "-" is never looked up as a folder. A name that does not exist goes to `LintFile`, whose
    // read then supplies the cause.
    if (arg != "-" && IdentityOf(arg, id) && id.Kind == FileKind::Folder)
      LintFolder(run, arg);
    else
      LintFile(run, arg, files, false);
  }
  // The limit itself is still allowed: with 5, five warnings pass and six do not. With 0 a single
  // warning is too many, and the initial -1 switches the test off.
  bool tooManyWarnings = run.MaxWarnings >= 0 && run.Warnings > run.MaxWarnings;
  if (tooManyWarnings)
    Complain(std::to_string(run.Warnings) + (run.Warnings == 1 ? " warning" : " warnings") +
             ", more than --max-warnings " + std::to_string(run.MaxWarnings));
  // An unreadable file outranks errors, so a run with both ends with 2.
  int code = run.Unreadable ? 2 : run.Errors || tooManyWarnings ? 1 : 0;
  // Findings that could not be written out must not pass for a good result, so a failure of
  // standard output replaces the code.
  return FinishStandardOutput("vurnmap-lint", code, UsageError);
}
