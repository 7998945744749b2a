// vurnmap-lint: says how the editor will read map files, before the game
// does. Exit code 0 when nothing is found, 1 when there are findings, 2 when
// a file cannot be read or the command line is wrong.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFiles.h"
#include "lint/MapLint.h"

namespace {
const char Usage[] =
    "Usage: vurnmap-lint [--json] MAP...\n"
    "Says, per map file and with line and column, how the VURN map maker will read\n"
    "it: line ends, row lengths and the shift they cause, the numbers of the first\n"
    "line, bytes of no cell kind, bytes after the last row, the file's size; and\n"
    "about the level: start cells, the exit, points against the minimal score, keys\n"
    "against doors, and what cannot be reached from a start (this assumes the\n"
    "game's moves: up, down, left or right onto any cell but a block).\n"
    "A MAP of - reads standard input.\n"
    "\n"
    "  --json     one JSON object per file, one a line, with the same findings\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 nothing found, 1 findings, 2 a file could not be read.\n";

void Complain(const std::string& text) {
  std::fprintf(stderr, "vurnmap-lint: %s\n", text.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  bool json = false, optionsEnd = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("vurnmap-lint %s\n", VURN_VERSION);
      return 0;
    } else {
      Complain("unknown option " + arg + " (see --help)");
      return 2;
    }
  }
  if (files.empty()) {
    Complain("no map file given (see --help)");
    return 2;
  }
  int code = 0;
  std::vector<uint8_t> bytes;
  for (const std::string& file : files) {
    std::string shown = file == "-" ? "standard input" : file;
    std::string cause = ReadWholeFile(file, bytes);
    if (!cause.empty()) {
      Complain(shown + ": " + cause);
      if (json) std::fputs(ReadErrorAsJson(shown, cause).c_str(), stdout);
      code = 2;
      continue;
    }
    std::vector<LintFinding> findings = LintMapBytes(bytes.data(), static_cast<long>(bytes.size()));
    std::string out = json ? FindingsAsJson(shown, findings) : FindingsAsText(shown, findings);
    std::fputs(out.c_str(), stdout);
    if (!findings.empty() && code == 0) code = 1;
  }
  if (std::fflush(stdout) != 0) {
    Complain(std::string("standard output: ") + std::strerror(errno));
    return 2;
  }
  return code;
}
