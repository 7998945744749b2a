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

struct LintFinding {
  std::string Kind;  // a fixed word for scripts, such as "row-length"
  int Line;          // from 1; 0 when the finding has no one place in the file
  int Column;        // the byte in the line, from 1
  std::string Message;
};

// The findings for the bytes of one map file, positioned ones first in file
// order, then those about the whole level. Reads the map into the editor's
// program-wide state (Map, MinScore, the cursor) by the editor's own rules.
std::vector<LintFinding> LintMapBytes(const uint8_t* bytes, long size);

// One line of text per finding: "FILE:LINE:COLUMN: message", or
// "FILE: message" when the finding has no place.
std::string FindingsAsText(std::string_view file, const std::vector<LintFinding>& findings);

// One JSON object for the file, on one line: {"file": ..., "findings": [...]}.
std::string FindingsAsJson(std::string_view file, const std::vector<LintFinding>& findings);
// The same for a file that could not be read: {"file": ..., "error": ...}.
std::string ReadErrorAsJson(std::string_view file, std::string_view error);

// The notes that the reachability and score findings carry: what they
// assume of the game.
extern const char ReachabilityNote[];
extern const char ScoreNote[];
