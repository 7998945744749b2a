// How the editor will read a map file, told as findings with their place in
// the file: line ends, row lengths, the first line's numbers, bytes of no
// cell kind, the file's size, and the level itself (start cells, the exit,
// points against the minimal score, keys against doors, and what cannot be
// reached from a start).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How much a finding matters to a level designer: an error changes what the
// editor or the game reads, or leaves a level that cannot be completed; a
// warning is worth a look.
enum LintSeverity { LintWarning, LintError };

struct LintFinding {
  std::string Kind;  // a fixed word for scripts, such as "row-length"
  int Line;          // from 1
  int Column;        // the byte in the line, from 1
  std::string Message;
  LintSeverity Severity = LintWarning;
  int LastLine = 0;  // findings of one kind on consecutive lines, folded into
  int Count = 1;     // the first: the last one's line, and how many in all
  // About the whole level (no start, no exit, keys against doors), placed at
  // the start of the first line; never folded.
  bool AboutLevel = false;
};

// Every kind a finding can have, in the order the manual page lists them.
extern const std::vector<std::string_view> LintKinds;

// The findings for the bytes of one map file: those about how the file is
// read first, in file order, then those about the level (in file order, then
// those without a place), so that a cause comes before what follows from
// it. Findings of one kind on consecutive lines come folded into one. Reads
// the map into a grid of its own by the editor's rules.
std::vector<LintFinding> LintMapBytes(const uint8_t* bytes, long size);

// Whether any of the findings is an error.
bool HasErrors(const std::vector<LintFinding>& findings);

// One line of text per finding, in the form of a compiler's messages:
// "FILE:LINE:COLUMN: warning: message [kind]"; a folded finding says its
// lines and count before the kind. After `limit` findings (0: no limit) one
// line says how many more there were.
std::string FindingsAsText(std::string_view file, const std::vector<LintFinding>& findings,
                           int limit = 0);

// One JSON object for the file, on one line: {"file": ..., "findings": [...]},
// every finding with its severity, lines and count. The JSON is UTF-8
// whatever the name's bytes: a byte that is not part of UTF-8 is written as
// \u00XX, the character of the same number.
std::string FindingsAsJson(std::string_view file, const std::vector<LintFinding>& findings);
// The same for a file that could not be read: {"file": ..., "error": ...}.
std::string ReadErrorAsJson(std::string_view file, std::string_view error);
// The summary of a folder: {"folder": ..., "files": ..., "findings": ...,
// "files_with_errors": ...}.
std::string FolderSummaryAsJson(std::string_view folder, int files, int findings,
                                int filesWithErrors);

// The notes that the reachability and score findings carry: what they
// assume of the game.
extern const char ReachabilityNote[];
extern const char ScoreNote[];
