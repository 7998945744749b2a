// The map checker: one small fixture per finding, each with the exact
// findings and their places; the sample level passes clean; the program's
// output and exit codes in child processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "lint/MapLint.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {

// A small clean level: a walled room with a start, a point, a key, a door
// and an exit in row 1; minimal score 1, wave-searching depth 5.
std::vector<std::string> BaseRows() {
  std::vector<std::string> rows(MapHeight, "#" + std::string(62, ' ') + "#");
  rows[0] = rows[MapHeight - 1] = std::string(64, '#');
  rows[1] = "#S.$%X" + std::string(57, ' ') + "#";
  return rows;
}

std::string Text(const std::vector<std::string>& rows, const std::string& first = "1 5") {
  std::string text = first + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

std::string Base() {
  return Text(BaseRows());
}

std::string WithRow(int y, const std::string& row) {
  auto rows = BaseRows();
  rows[y] = row;
  return Text(rows);
}

std::string WithCell(int x, int y, char code) {
  auto rows = BaseRows();
  rows[y][x] = code;
  return Text(rows);
}

// Replaces the line end of line `line` (from 1) by LF alone.
std::string LfAfterLine(std::string text, int line) {
  size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find("\r\n", at) + 2;
  return text.erase(text.find("\r\n", at), 1);
}

std::string AllLf(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

struct Place {
  std::string Kind;
  int Line, Column;
  bool operator==(const Place&) const = default;
};

void PrintTo(const Place& p, std::ostream* out) {
  *out << p.Kind << "@" << p.Line << ":" << p.Column;
}

std::vector<Place> PlacesOf(const std::string& bytes) {
  std::vector<Place> places;
  for (const LintFinding& f : LintMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<long>(bytes.size())))
    places.push_back({f.Kind, f.Line, f.Column});
  return places;
}

struct LintCase {
  const char* Name;
  std::function<std::string()> Bytes;
  std::vector<Place> Want;
};

void PrintTo(const LintCase& c, std::ostream* out) {
  *out << c.Name;
}

// The end of a base-sized file: right after the CR LF of line 41.
const Place Size{"file-size", 42, 1};

const LintCase LintCases[] = {
    {"clean level", Base, {}},
    {"row ended by LF alone",
     [] { return LfAfterLine(Base(), 7); },
     {{"lf-line-end", 7, 65}, Size}},
    {"every line ended by LF alone",
     [] { return AllLf(Base()); },
     {{"points-score", 1, 1},
      {"lf-line-end", 1, 4},
      {"rows-start", 1, 4},
      Size,
      {"no-start", 0, 0},
      {"no-exit", 0, 0}}},
    {"first line ended by LF alone",
     [] { return LfAfterLine(Base(), 1); },
     {{"lf-line-end", 1, 4}, {"rows-start", 1, 4}}},
    {"row one byte short",
     [] { return WithRow(5, "#" + std::string(61, ' ') + "#"); },
     {{"row-length", 7, 64}, Size}},
    {"row one byte long",
     [] { return WithRow(5, "#" + std::string(63, ' ') + "#"); },
     {{"row-length", 7, 65}, Size}},
    {"last row short",
     [] { return WithRow(39, std::string(60, '#')); },
     {{"row-length", 41, 61}, Size}},
    {"text after the two numbers",
     [] { return Text(BaseRows(), "1 5 hard"); },
     {{"first-line-junk", 1, 5}}},
    {"minimal score that wraps",
     [] { return Text(BaseRows(), "65537 5"); },
     {{"number-wraps", 1, 1}}},
    {"hexadecimal minimal score that wraps",
     [] { return Text(BaseRows(), "$10001 5"); },
     {{"number-wraps", 1, 1}}},
    {"wave depth that wraps", [] { return Text(BaseRows(), "1 70000"); }, {{"number-wraps", 1, 3}}},
    {"no wave depth", [] { return Text(BaseRows(), "1"); }, {{"wave-depth-missing", 1, 2}}},
    {"wave depth no numeral", [] { return Text(BaseRows(), "1 5x"); }, {{"first-line-junk", 1, 3}}},
    {"minimal score no numeral",
     [] { return Text(BaseRows(), "1x 5"); },
     {{"number-invalid", 1, 1}}},
    {"minimal score cut after 32 bytes",
     [] { return Text(BaseRows(), std::string(40, '0') + "1 5"); },
     {{"number-cut", 1, 1}}},
    {"number on the second line",
     [] { return "\r\n" + Base(); },
     {{"number-not-on-first-line", 2, 1}}},
    {"byte 26 on the first line",
     [] { return Text(BaseRows(), "1 5\x1a"); },
     {{"rows-start", 1, 5}}},
    {"byte of no cell kind", [] { return WithCell(10, 3, 'x'); }, {{"no-cell-code", 5, 11}}},
    {"tab in a row", [] { return WithCell(20, 4, '\t'); }, {{"no-cell-code", 6, 21}}},
    {"bytes after the last row",
     [] { return Base() + "\r\n"; },
     {{"after-last-row", 42, 1}, {"file-size", 43, 1}}},
    {"two rows missing",
     [] {
       auto rows = BaseRows();
       rows.resize(38);
       return Text(rows);
     },
     {{"rows-missing", 40, 1}, {"file-size", 40, 1}}},
    {"no line end after the last row",
     [] { return Base().substr(0, Base().size() - 2); },
     {{"file-size", 41, 65}}},
    {"empty file",
     [] { return std::string(); },
     {{"number-missing", 1, 1},
      {"rows-missing", 1, 1},
      {"file-size", 1, 1},
      {"no-start", 0, 0},
      {"no-exit", 0, 0}}},
    {"no start", [] { return WithCell(1, 1, ' '); }, {{"no-start", 0, 0}}},
    {"two starts", [] { return WithCell(5, 3, 'S'); }, {{"several-starts", 5, 6}}},
    {"no exit", [] { return WithCell(5, 1, ' '); }, {{"no-exit", 0, 0}}},
    {"minimal score above the points and meaters",
     [] { return Text(BaseRows(), "3 5"); },
     {{"points-score", 1, 1}}},
    {"a meater scores",
     [] {
       return Text(
           [] {
             auto rows = BaseRows();
             rows[2][2] = '*';
             return rows;
           }(),
           "2 5");
     },
     {}},
    {"more doors than keys", [] { return WithCell(3, 1, ' '); }, {{"keys-doors", 0, 0}}},
    {"more keys than doors", [] { return WithCell(4, 1, '$'); }, {{"keys-doors", 0, 0}}},
    {"walled-in exit",
     [] {
       auto rows = BaseRows();
       rows[1] = "#S.$%" + std::string(58, ' ') + "#";
       rows[10].replace(10, 3, "###");
       rows[11].replace(10, 3, "#X#");
       rows[12].replace(10, 3, "###");
       return Text(rows);
     },
     {{"unreachable", 13, 12}}},
    {"point behind a diagonal gap",
     [] {
       auto rows = BaseRows();
       rows[10].replace(10, 3, " # ");
       rows[11].replace(10, 3, "#.#");
       rows[12].replace(10, 3, " # ");
       return Text(rows, "1 5");
     },
     {{"unreachable", 13, 12}}},
    {"walled-in key",
     [] {
       auto rows = BaseRows();
       rows[1] = "#S.#$#X" + std::string(56, ' ') + "#";
       rows[2].replace(3, 3, "###");
       rows[5][5] = '%';
       return Text(rows);
     },
     {{"unreachable", 3, 5}}},
    {"minimal score above the reachable points",
     [] {
       auto rows = BaseRows();
       rows[10].replace(10, 3, "###");
       rows[11].replace(10, 3, "#.#");
       rows[12].replace(10, 3, "###");
       return Text(rows, "2 5");
     },
     {{"points-score", 1, 1}, {"unreachable", 13, 12}}},
};

class LintCaseTest : public testing::TestWithParam<LintCase> {};

TEST_P(LintCaseTest, FindsExactlyThisAtItsPlace) {
  EXPECT_EQ(PlacesOf(GetParam().Bytes()), GetParam().Want);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LintCaseTest, testing::ValuesIn(LintCases),
                         [](const testing::TestParamInfo<LintCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

const LintFinding& Only(const std::vector<LintFinding>& findings) {
  EXPECT_EQ(findings.size(), 1u);
  static const LintFinding none{"", 0, 0, ""};
  return findings.empty() ? none : findings[0];
}

std::vector<LintFinding> Lint(const std::string& bytes) {
  return LintMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<long>(bytes.size()));
}

TEST(LintMessages, TellWhatTheEditorWillDo) {
  EXPECT_EQ(Only(Lint(Text(BaseRows(), "65535 5"))).Message,
            "the minimal score 65535 lies outside -32768..32767: the editor reads it as -1");
  EXPECT_EQ(Only(Lint(Text(BaseRows(), "1 5 hard"))).Message,
            "'hard' after the two numbers: the editor skips the rest of the line");
  std::string shortRow = Lint(WithRow(5, "#" + std::string(60, ' ') + "#"))[0].Message;
  EXPECT_EQ(shortRow,
            "row 5 is 62 bytes long, not 64: the editor takes 64 bytes for each row, so the rows "
            "below move 2 columns left");
  std::string longRow = Lint(WithRow(5, "#" + std::string(63, ' ') + "#"))[0].Message;
  EXPECT_NE(longRow.find("move 1 column right"), std::string::npos) << longRow;
  EXPECT_NE(Lint(AllLf(Base()))[2].Message.find("reads all 2560 cells as byte 26"),
            std::string::npos);
  auto rows = BaseRows();
  rows[3][10] = 'x';
  rows[3][20] = 'y';
  EXPECT_EQ(
      Only(Lint(Text(rows))).Message,
      "'x' (120) is no cell code: the editor shows an empty cell (2 such bytes on this line)");
  EXPECT_EQ(Only(Lint(WithCell(5, 3, 'S'))).Message,
            "2 start cells: the editor's cursor goes to the last one read, here (column 5, row 3 "
            "of the map)");
  EXPECT_EQ(Only(Lint(WithCell(3, 1, ' '))).Message, "1 door (%) but only 0 keys ($)");
}

TEST(LintMessages, ReachabilitySaysWhatItAssumes) {
  auto rows = BaseRows();
  rows[10].replace(10, 3, "###");
  rows[11].replace(10, 3, "#$#");
  rows[12].replace(10, 3, "###");
  rows[13][20] = '%';
  std::string message = Only(Lint(Text(rows))).Message;
  EXPECT_NE(message.find("key cannot be reached"), std::string::npos) << message;
  EXPECT_NE(message.find("(column 11, row 11 of the map)"), std::string::npos) << message;
  EXPECT_NE(message.find(ReachabilityNote), std::string::npos) << message;
}

// The rows below a shift are checked where the editor reads them: a start
// cell that the shift moves is reported at the byte the editor takes.
TEST(LintLevel, CellsArePlacedWhereTheEditorReadsThem) {
  auto rows = BaseRows();
  rows[20][30] = 'S';
  std::string text = LfAfterLine(Text(rows), 7);  // rows below line 7 move one column left
  auto findings = Lint(text);
  auto starts = std::find_if(findings.begin(), findings.end(),
                             [](const LintFinding& f) { return f.Kind == "several-starts"; });
  ASSERT_NE(starts, findings.end());
  EXPECT_EQ(starts->Line, 22);
  EXPECT_EQ(starts->Column, 31);
  EXPECT_NE(starts->Message.find("(column 29, row 20 of the map)"), std::string::npos)
      << starts->Message;
}

TEST(LintSample, TheSampleLevelPassesClean) {
  EXPECT_EQ(PlacesOf(ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt")), std::vector<Place>{});
}

TEST(LintOutput, TextAndJsonCarryTheSameFindings) {
  std::vector<LintFinding> findings = {{"row-length", 7, 64, "row \"5\" is short"},
                                       {"no-exit", 0, 0, "no exit cell (X)"}};
  EXPECT_EQ(FindingsAsText("a.txt", findings),
            "a.txt:7:64: row \"5\" is short\na.txt: no exit cell (X)\n");
  EXPECT_EQ(FindingsAsJson("dir/\"a\".txt", findings),
            "{\"file\": \"dir/\\\"a\\\".txt\", \"findings\": [{\"kind\": \"row-length\", \"line\": "
            "7, \"column\": 64, \"message\": \"row \\\"5\\\" is short\"}, {\"kind\": \"no-exit\", "
            "\"line\": null, \"column\": null, \"message\": \"no exit cell (X)\"}]}\n");
  EXPECT_EQ(FindingsAsJson("a.txt", {}), "{\"file\": \"a.txt\", \"findings\": []}\n");
  EXPECT_EQ(ReadErrorAsJson("a\tb", "No such file or directory"),
            "{\"file\": \"a\\u0009b\", \"error\": \"No such file or directory\"}\n");
}

// ---- The program, in child processes ----

ChildEnd RunLint(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgramFile(VURN_LINT, args, input);
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LintProgram, ExitCodeZeroOneOrTwo) {
  ScratchDir dir;
  WriteFileBytes("clean.txt", Base());
  WriteFileBytes("lf.txt", LfAfterLine(Base(), 7));
  ChildEnd clean = RunLint({"clean.txt"});
  EXPECT_EQ(clean.ExitCode, 0);
  EXPECT_EQ(clean.Stdout, "");
  EXPECT_EQ(clean.Stderr, "");

  ChildEnd found = RunLint({"clean.txt", "lf.txt"});
  EXPECT_EQ(found.ExitCode, 1);
  EXPECT_EQ(found.Stdout.rfind("lf.txt:7:65: line ends with LF alone", 0), 0u) << found.Stdout;
  EXPECT_EQ(Lines(found.Stdout), 2u) << found.Stdout;

  // A file that cannot be read: one line on stderr, the other files still checked.
  ChildEnd missing = RunLint({"missing.txt", "lf.txt"});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(missing.Stderr, "vurnmap-lint: missing.txt: No such file or directory\n");
  EXPECT_EQ(Lines(missing.Stdout), 2u) << missing.Stdout;

  ChildEnd directory = RunLint({"."});
  EXPECT_EQ(directory.ExitCode, 2);
  EXPECT_EQ(directory.Stderr, "vurnmap-lint: .: Is a directory\n");
}

TEST(LintProgram, JsonGivesOneObjectPerFile) {
  ScratchDir dir;
  WriteFileBytes("clean.txt", Base());
  WriteFileBytes("junk.txt", Text(BaseRows(), "1 5 hard"));
  ChildEnd r = RunLint({"--json", "clean.txt", "junk.txt", "missing.txt"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout,
            "{\"file\": \"clean.txt\", \"findings\": []}\n"
            "{\"file\": \"junk.txt\", \"findings\": [{\"kind\": \"first-line-junk\", \"line\": 1, "
            "\"column\": 5, \"message\": \"'hard' after the two numbers: the editor skips the rest "
            "of the line\"}]}\n"
            "{\"file\": \"missing.txt\", \"error\": \"No such file or directory\"}\n");
}

TEST(LintProgram, DashReadsStandardInput) {
  ChildEnd r = RunLint({"-"}, Text(BaseRows(), "65535 5"));
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stdout.rfind("standard input:1:1: the minimal score 65535", 0), 0u) << r.Stdout;
}

TEST(LintProgram, HelpVersionAndWrongUse) {
  ChildEnd help = RunLint({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Stdout.rfind("Usage: vurnmap-lint [--json] MAP...\n", 0), 0u);
  EXPECT_NE(help.Stdout.find("assumes the\ngame's moves"), std::string::npos);
  ChildEnd version = RunLint({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "vurnmap-lint " VURN_VERSION "\n");
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--jsn", "a"}}) {
    ChildEnd wrong = RunLint(args);
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_EQ(wrong.Stdout, "");
    EXPECT_EQ(Lines(wrong.Stderr), 1u) << wrong.Stderr;
    EXPECT_EQ(wrong.Stderr.rfind("vurnmap-lint: ", 0), 0u) << wrong.Stderr;
  }
}

}  // namespace
