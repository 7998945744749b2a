// The map checker: one small fixture per finding, each with the exact
// findings and their places; the sample level passes clean; the program's
// output and exit codes in child processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

#include "map/MapLint.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {

// Every finding in the form that CI and an editor's problem matcher take.
const std::regex FindingLine(R"(^[^\n]*:[0-9]+:[0-9]+: (error|warning): .* \[([a-z-]+)\]$)");

// A small clean level: a walled room with a start, a point, a key, a door
// and an exit in row 1; minimal score 1, wave-searching depth 5.
std::vector<std::string> BaseRows() {
  // Each row is 1 + 62 + 1 = 64 bytes, the width at which the checker finds no fault. A
  // replacement row must keep that length unless the fixture is about row length.
  std::vector<std::string> rows(MapHeight, "#" + std::string(62, ' ') + "#");
  rows[0] = rows[MapHeight - 1] = std::string(64, '#');
  // The cells stand at x=1 (S), 2 (.), 3 ($), 4 (%) and 5 (X), and the single-cell fixtures below
  // overwrite them by these numbers. Six cells, 57 blanks and a wall make 64 again.
  rows[1] = "#S.$%X" + std::string(57, ' ') + "#";
  return rows;
}

// Joins a first line and the rows with CR LF ends. Row y lands on line y + 2 and cell x in column
// x + 1, which is how the expected places below are worked out. With the default first line the
// file has 5 + 40 * 66 = 2645 bytes.
std::string Text(const std::vector<std::string>& rows, const std::string& first = "1 5") {
  std::string text = first + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

std::string Base() {
  return Text(BaseRows());
}

// The row may have any length; a row that isn't 64 bytes long is how the row-length fixtures are
// made. The index y must be below MapHeight, as it isn't checked.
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
  // Walks to the start of the wanted line by skipping line - 1 CR LF pairs, then erases the one
  // byte CR and leaves the LF. The lines up to and including the wanted one must still end in CR
  // LF, since the result of find isn't checked. The text becomes one byte shorter, which is why
  // such fixtures for a map row also expect a file-size finding.
  size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find("\r\n", at) + 2;
  return text.erase(text.find("\r\n", at), 1);
}

// Drops each CR wherever it stands, so the 41 line ends of a base level lose 41 bytes.
std::string AllLf(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The part of a finding that the table fixtures compare: its kind and its place, both numbers
// counted from 1. The defaulted comparison is what lets EXPECT_EQ compare whole vectors of places.
struct Place {
  std::string Kind;
  int Line, Column;
  bool operator==(const Place&) const = default;
};

// gtest finds this by argument-dependent lookup when a comparison fails, and then shows a place
// as, say, row-length@7:64.
void PrintTo(const Place& p, std::ostream* out) {
  *out << p.Kind << "@" << p.Line << ":" << p.Column;
}

// Runs the checker and drops message, severity, last line and count; the tests that need those
// call Lint instead. The order of the findings is kept and so is part of what the fixtures
// compare.
std::vector<Place> PlacesOf(const std::string& bytes) {
  std::vector<Place> places;
  for (const LintFinding& f : LintMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<long>(bytes.size())))
    places.push_back({f.Kind, f.Line, f.Column});
  return places;
}

// One row of the fixture table. Bytes is a function, so the level is built when its test runs and
// not while the table is initialised.
struct LintCase {
  const char* Name;
  std::function<std::string()> Bytes;
  std::vector<Place> Want;
};

// Names the fixture in gtest's output; a std::function has no readable form, and gtest would
// otherwise fall back to dumping the object's bytes.
void PrintTo(const LintCase& c, std::ostream* out) {
  *out << c.Name;
}

// The end of a base-sized file: right after the CR LF of line 41.
const Place Size{"file-size", 42, 1};

// Want lists the findings in the order the checker returns them. A place for a wrong length is
// where the row departs from 64: a row of 63 bytes is reported at column 64, where its line end
// stands, and one of 65 at column 65, its first byte too many. Changing the length of the first
// line brings no file-size finding, because the expected size is reckoned with the first line as
// it is; a row that is one byte off does bring one.
const LintCase LintCases[] = {
    {"clean level", Base, {}},
    {"row ended by LF alone",
     [] { return LfAfterLine(Base(), 7); },
     {{"lf-line-end", 7, 65}, Size}},
    {"every line ended by LF alone",
     [] { return AllLf(Base()); },
     {{"lf-line-end", 1, 4},
      {"rows-start", 1, 4},
      Size,
      {"points-score", 1, 1},
      {"no-start", 1, 1},
      {"no-exit", 1, 1}}},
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
      {"no-start", 1, 1},
      {"no-exit", 1, 1}}},
    {"no start", [] { return WithCell(1, 1, ' '); }, {{"no-start", 1, 1}}},
    {"two starts", [] { return WithCell(5, 3, 'S'); }, {{"several-starts", 5, 6}}},
    {"no exit", [] { return WithCell(5, 1, ' '); }, {{"no-exit", 1, 1}}},
    {"minimal score above the points and meaters",
     [] { return Text(BaseRows(), "3 5"); },
     {{"points-score", 1, 1}}},
    {"a meater scores",
     [] {
       // The level holds one point and one meater, so a minimal score of 2 passes just when both
       // count. If meaters didn't score, points-score would be found here.
       return Text(
           [] {
             // Called on the spot, so that the changed rows can be passed as one argument beside
             // the first line.
             auto rows = BaseRows();
             rows[2][2] = '*';
             return rows;
           }(),
           "2 5");
     },
     {}},
    {"more doors than keys", [] { return WithCell(3, 1, ' '); }, {{"keys-doors", 1, 1}}},
    {"more keys than doors", [] { return WithCell(4, 1, '$'); }, {{"keys-doors", 1, 1}}},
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
       // Walls close the four straight neighbours of cell 11,11 and leave the four diagonal ones
       // open. The finding is expected all the same, so the search for reachable cells must not
       // step diagonally. The point in row 1 stays in reach and satisfies the minimal score of 1,
       // which keeps points-score away.
       auto rows = BaseRows();
       rows[10].replace(10, 3, " # ");
       rows[11].replace(10, 3, "#.#");
       rows[12].replace(10, 3, " # ");
       return Text(rows, "1 5");
     },
     {{"unreachable", 13, 12}}},
    {"walled-in key",
     [] {
       // The key at cell 4,1 has the border above it and walls on its other three sides. Row 1
       // loses its door in the rewrite, so one is put at cell 5,5 to keep keys and doors equal.
       // The exit, now at x=6, is still reached by way of the rows below.
       auto rows = BaseRows();
       rows[1] = "#S.#$#X" + std::string(56, ' ') + "#";
       rows[2].replace(3, 3, "###");
       rows[5][5] = '%';
       return Text(rows);
     },
     {{"unreachable", 3, 5}}},
    {"minimal score above the reachable points",
     [] {
       // Two points exist but one is walled in, so a minimal score of 2 can't be met by what is in
       // reach. The fixture tells a count of reachable points from a count of all points, for
       // which 2 would be enough.
       auto rows = BaseRows();
       rows[10].replace(10, 3, "###");
       rows[11].replace(10, 3, "#.#");
       rows[12].replace(10, 3, "###");
       return Text(rows, "2 5");
     },
     {{"points-score", 1, 1}, {"unreachable", 13, 12}}},
};

// Runs once for each entry of LintCases, with the entry as its parameter.
class LintCaseTest : public testing::TestWithParam<LintCase> {};

TEST_P(LintCaseTest, FindsExactlyThisAtItsPlace) {
  // Whole vectors are compared, so an extra finding, a lacking one or a changed order fails as
  // well as a wrong place.
  EXPECT_EQ(PlacesOf(GetParam().Bytes()), GetParam().Want);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LintCaseTest, testing::ValuesIn(LintCases),
                         [](const testing::TestParamInfo<LintCase>& info) {
                           // gtest takes only letters, digits and underscores in the name of a
                           // parameterised test, while the names in the table contain spaces.
                           return TestCaseName(info.param.Name);
                         });

// Returns the single finding, and records a failure if there are more or none. The reference
// points into the vector passed in: a call such as Only(Lint(...)).Message may use it within the
// same full expression, but to keep it longer the text must be copied, as the reachability test
// does.
const LintFinding& Only(const std::vector<LintFinding>& findings) {
  EXPECT_EQ(findings.size(), 1u);
  // Stands in when the list is empty, so the caller gets a valid reference and its own comparison
  // fails with a message instead of reading past the end. It is static because a reference to it
  // leaves the function.
  static const LintFinding none{"", 0, 0, ""};
  return findings.empty() ? none : findings[0];
}

// The counterpart of PlacesOf for tests that look at messages, severities or counts.
std::vector<LintFinding> Lint(const std::string& bytes) {
  return LintMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<long>(bytes.size()));
}

TEST(LintMessages, TellWhatTheEditorWillDo) {
  // The score is kept in 16 signed bits, so 65535 is read as 65535 - 65536 = -1.
  EXPECT_EQ(Only(Lint(Text(BaseRows(), "65535 5"))).Message,
            "the minimal score 65535 lies outside -32768..32767: the editor reads it as -1");
  EXPECT_EQ(Only(Lint(Text(BaseRows(), "1 5 hard"))).Message,
            "'hard' after the two numbers: the editor skips the rest of the line");
  // The row is 62 bytes, 64 - 62 = 2 short, hence the 2 columns. The first finding is taken by
  // index and not through Only, because a file-size finding comes after it.
  std::string shortRow = Lint(WithRow(5, "#" + std::string(60, ' ') + "#"))[0].Message;
  EXPECT_EQ(shortRow,
            "map row y=5 is 62 bytes long, not 64: the editor takes 64 bytes for each row, so the "
            "rows below move 2 columns left");
  // A row of 65 bytes pushes what follows the other way, and one column is written in the
  // singular.
  std::string longRow = Lint(WithRow(5, "#" + std::string(63, ' ') + "#"))[0].Message;
  EXPECT_NE(longRow.find("move 1 column right"), std::string::npos) << longRow;
  // Index 1 is the rows-start finding, after lf-line-end. The 2560 cells are 64 * 40: with no CR
  // in the file the first line never ends for the editor, so no byte is left for the rows.
  EXPECT_NE(
      Lint(AllLf(Base()))[1].Message.find("reads all 2560 cells as the end-of-file mark (byte 26)"),
      std::string::npos);
  // Two different bytes that are no cell code on one line make one finding. It quotes the first,
  // 'x', and counts both.
  auto rows = BaseRows();
  rows[3][10] = 'x';
  rows[3][20] = 'y';
  EXPECT_EQ(
      Only(Lint(Text(rows))).Message,
      "'x' (120) is no cell code: the editor shows an empty cell (2 such bytes on this line)");
  EXPECT_EQ(Only(Lint(WithCell(5, 3, 'S'))).Message,
            "2 start cells: the editor's cursor goes to the last one read, here (cell 5,3)");
  // Removing the key leaves the door of the base level alone. The message puts the larger count
  // first and uses singular and plural by number.
  EXPECT_EQ(Only(Lint(WithCell(3, 1, ' '))).Message, "1 door (%) but only 0 keys ($)");
}

TEST(LintMessages, ReachabilitySaysWhatItAssumes) {
  // The second key, walled in at cell 11,11, is matched by a second door at cell 20,13. Without
  // that door a keys-doors finding would join in and Only would fail.
  auto rows = BaseRows();
  rows[10].replace(10, 3, "###");
  rows[11].replace(10, 3, "#$#");
  rows[12].replace(10, 3, "###");
  rows[13][20] = '%';
  std::string message = Only(Lint(Text(rows))).Message;
  EXPECT_NE(message.find("key cannot be reached"), std::string::npos) << message;
  EXPECT_NE(message.find("(cell 11,11)"), std::string::npos) << message;
  // The note must be part of the message itself, since a reader of the finding sees nothing else
  // of the assumptions behind it.
  EXPECT_NE(message.find(ReachabilityNote), std::string::npos) << message;
}

// The rows below a shift are checked where the editor reads them: a start
// cell that the shift moves is reported at the byte the editor takes.
TEST(LintLevel, CellsArePlacedWhereTheEditorReadsThem) {
  auto rows = BaseRows();
  rows[20][30] = 'S';
  std::string text = LfAfterLine(Text(rows), 7);  // rows below line 7 move one column left
  auto findings = Lint(text);
  // The shift brings findings of its own, so the one about the starts is looked up by kind. The
  // assertion after it must come before the iterator is used, as end() can't be dereferenced.
  auto starts = std::find_if(findings.begin(), findings.end(),
                             [](const LintFinding& f) { return f.Kind == "several-starts"; });
  ASSERT_NE(starts, findings.end());
  EXPECT_EQ(starts->Line, 22);
  EXPECT_EQ(starts->Column, 31);
  EXPECT_NE(starts->Message.find("(cell 29,20)"), std::string::npos) << starts->Message;
}

TEST(LintSample, TheSampleLevelPassesClean) {
  // Warnings count here too: the list of places must be empty. VURN_SOURCE_DIR has to be a string
  // literal, because it is joined with the path at compile time.
  EXPECT_EQ(PlacesOf(ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt")), std::vector<Place>{});
}

// ---- Severity, order and folding ----

TEST(LintSeverity, ErrorsAreWhatChangesTheReadingOrTheLevelWarningsTheRest) {
  // Checks the severity of the first finding for each level. Severity doesn't follow from the kind
  // alone: number-wraps is an error for the minimal score but a warning for the wave depth, and
  // unreachable is an error for an exit but a warning for a point.
  struct Case {
    std::string Bytes;
    LintSeverity Want;
  };
  // The level's one exit stands inside the walls, so the finding is about reach and not about a
  // lacking exit.
  auto walledExit = [] {
    auto rows = BaseRows();
    rows[1] = "#S.$%" + std::string(58, ' ') + "#";
    rows[10].replace(10, 3, "###");
    rows[11].replace(10, 3, "#X#");
    rows[12].replace(10, 3, "###");
    return Text(rows);
  };
  // The base point is blanked, so the walled-in one is the only point left. The minimal score of 0
  // keeps points-score from being found first, which would put another finding at index 0.
  auto walledPoint = [] {
    auto rows = BaseRows();
    rows[10].replace(10, 3, "###");
    rows[11].replace(10, 3, "#.#");
    rows[12].replace(10, 3, "###");
    rows[1][2] = ' ';
    return Text(rows, "0 5");
  };
  const Case cases[] = {
      {Text(BaseRows(), "1x 5"), LintError},                      // number-invalid
      {WithRow(5, "#" + std::string(61, ' ') + "#"), LintError},  // row-length (and the size)
      {Text(BaseRows(), "65537 5"), LintError},     // the score read is not the one written
      {Text(BaseRows(), "1 70000"), LintWarning},   // the depth wraps
      {Text(BaseRows(), "1 5 hard"), LintWarning},  // first-line-junk
      {WithCell(10, 3, 'x'), LintWarning},          // no-cell-code
      {WithCell(5, 3, 'S'), LintWarning},           // several-starts
      {WithCell(1, 1, ' '), LintError},             // no-start
      {WithCell(3, 1, ' '), LintWarning},           // keys-doors
      {walledExit(), LintError},                    // an exit that cannot be reached
      {walledPoint(), LintWarning},                 // a point that cannot be reached
  };
  // Only index 0 is checked, so each level must be built so that the finding meant by its remark
  // comes first. The short row, for example, also has the wrong size, and that finding follows.
  for (const Case& c : cases) {
    std::vector<LintFinding> findings = Lint(c.Bytes);
    // Ends the test before findings[0] would be read from an empty list.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].Severity, c.Want) << findings[0].Kind << ": " << findings[0].Message;
  }
  // HasErrors must be false both for an empty list and for a list of warnings alone; the program's
  // exit code of 0 in both cases matches this.
  EXPECT_FALSE(HasErrors(Lint(Base())));
  EXPECT_FALSE(HasErrors(Lint(WithCell(10, 3, 'x'))));
  EXPECT_TRUE(HasErrors(Lint(WithCell(1, 1, ' '))));
}

TEST(LintOrder, TheLineEndsComeBeforeWhatFollowsFromThem) {
  std::vector<LintFinding> findings = Lint(AllLf(Base()));
  ASSERT_GE(findings.size(), 2u);
  EXPECT_EQ(findings[0].Kind, "lf-line-end");
  EXPECT_EQ(findings[1].Kind, "rows-start");
}

TEST(LintFolding, OneKindOnConsecutiveLinesIsOneFindingWithItsLinesAndCount) {
  auto rows = BaseRows();
  for (int y = 10; y < 20; ++y) rows[y][5] = 'x';  // lines 12 to 21
  rows[25][5] = 'x';                               // line 27, apart
  std::vector<LintFinding> findings = Lint(Text(rows));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].Kind, "no-cell-code");
  EXPECT_EQ(findings[0].Line, 12);
  EXPECT_EQ(findings[0].Column, 6);
  EXPECT_EQ(findings[0].LastLine, 21);
  EXPECT_EQ(findings[0].Count, 10);
  EXPECT_EQ(findings[1].Line, 27);
  EXPECT_EQ(findings[1].LastLine, 27);
  EXPECT_EQ(findings[1].Count, 1);
  // The text adds the count and the span only to the folded finding. The single one ends with its
  // plain message.
  EXPECT_EQ(FindingsAsText("a.txt", findings),
            "a.txt:12:6: warning: 'x' (120) is no cell code: the editor shows an empty cell; 10 "
            "such findings on lines 12 to 21 [no-cell-code]\n"
            "a.txt:27:6: warning: 'x' (120) is no cell code: the editor shows an empty cell "
            "[no-cell-code]\n");
}

TEST(LintFolding, ManyOnOneLineSayTheLine) {
  // The seven cells from x=19 put points at x=20, 22 and 24 of row 10, each shut in by walls on
  // its four sides. The base point still meets the minimal score, so the three unreachable points
  // are the only findings.
  auto rows = BaseRows();
  rows[9].replace(19, 7, "#######");
  rows[10].replace(19, 7, "#.#.#.#");  // three walled-in points on line 12
  rows[11].replace(19, 7, "#######");
  std::vector<LintFinding> findings = Lint(Text(rows));
  ASSERT_EQ(findings.size(), 1u) << FindingsAsText("a", findings);
  EXPECT_EQ(findings[0].Kind, "unreachable");
  EXPECT_EQ(findings[0].Line, 12);
  EXPECT_EQ(findings[0].LastLine, 12);
  EXPECT_EQ(findings[0].Count, 3);
  EXPECT_NE(FindingsAsText("a", findings).find("; 3 such findings on line 12 [unreachable]\n"),
            std::string::npos);
}

// ---- Text and JSON ----

TEST(LintOutput, TextIsInTheFormOfACompilersMessages) {
  // The findings are built by hand, so this tests the writing apart from the checks. The last line
  // and the count are left out, which stands for a finding on one line, counted once.
  std::vector<LintFinding> findings = {{"row-length", 7, 64, "row \"5\" is short", LintError},
                                       {"no-exit", 1, 1, "no exit cell (X)", LintError},
                                       {"keys-doors", 1, 1, "1 door", LintWarning}};
  EXPECT_EQ(FindingsAsText("a.txt", findings),
            "a.txt:7:64: error: row \"5\" is short [row-length]\n"
            "a.txt:1:1: error: no exit cell (X) [no-exit]\n"
            "a.txt:1:1: warning: 1 door [keys-doors]\n");
  // The third argument limits how many findings are listed. The closing note comes on top of them:
  // one of three is shown and the note speaks of 2 more.
  EXPECT_EQ(FindingsAsText("a.txt", findings, 1),
            "a.txt:7:64: error: row \"5\" is short [row-length]\n"
            "a.txt: note: 2 more findings not shown (--max-findings)\n");
  // The outputs for limits 1 and 2 begin with the same line, so the offset just after the first
  // newline of one fits the other. What is left shows the second finding and the note with
  // "finding" in the singular.
  EXPECT_EQ(FindingsAsText("a.txt", findings, 2)
                .substr(FindingsAsText("a.txt", findings, 1).find("\n") + 1),
            "a.txt:1:1: error: no exit cell (X) [no-exit]\n"
            "a.txt: note: 1 more finding not shown (--max-findings)\n");
  // A limit equal to the number of findings hides nothing, so no note may appear.
  EXPECT_EQ(FindingsAsText("a.txt", findings, 3), FindingsAsText("a.txt", findings));
  // A name with a newline or other control bytes stays on its line.
  EXPECT_EQ(FindingsAsText("a\nb\x1b.txt", {findings[1]}),
            "a\\x0Ab\\x1B.txt:1:1: error: no exit cell (X) [no-exit]\n");
}

TEST(LintOutput, JsonCarriesSeverityLinesAndCount) {
  LintFinding folded{"no-cell-code", 12, 6, "'x' (120) is no cell code", LintWarning, 21, 10};
  std::vector<LintFinding> findings = {{"row-length", 7, 64, "row \"5\" is short", LintError},
                                       folded,
                                       {"no-exit", 1, 1, "no exit cell (X)", LintError}};
  // Quotes are escaped in the file name as well as in the message; in the text form they stay as
  // they are.
  EXPECT_EQ(FindingsAsJson("dir/\"a\".txt", findings),
            "{\"file\": \"dir/\\\"a\\\".txt\", \"findings\": ["
            "{\"kind\": \"row-length\", \"severity\": \"error\", \"line\": 7, \"column\": 64, "
            "\"last_line\": 7, \"count\": 1, \"message\": \"row \\\"5\\\" is short\"}, "
            "{\"kind\": \"no-cell-code\", \"severity\": \"warning\", \"line\": 12, \"column\": 6, "
            "\"last_line\": 21, \"count\": 10, \"message\": \"'x' (120) is no cell code\"}, "
            "{\"kind\": \"no-exit\", \"severity\": \"error\", \"line\": 1, \"column\": 1, "
            "\"last_line\": 1, \"count\": 1, \"message\": \"no exit cell (X)\"}]}\n");
  // A clean file still gives an object with an empty list, so a reader can tell it was checked.
  EXPECT_EQ(FindingsAsJson("a.txt", {}), "{\"file\": \"a.txt\", \"findings\": []}\n");
  EXPECT_EQ(ReadErrorAsJson("a\tb", "No such file or directory"),
            "{\"file\": \"a\\u0009b\", \"error\": \"No such file or directory\"}\n");
  EXPECT_EQ(FolderSummaryAsJson("levels", 3, 4, 1),
            "{\"folder\": \"levels\", \"files\": 3, \"findings\": 4, \"files_with_errors\": 1}\n");
}

// Whether the text is well-formed UTF-8 (no stray, overlong, surrogate or
// cut sequences).
bool IsUtf8(const std::string& text) {
  // Decodes one sequence in each turn and moves on by its length. Any broken sequence ends the
  // loop with false, and an empty text is well formed.
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // n is how many continuation bytes must follow the lead byte. A byte from 0x80 to 0xBF can't
    // begin a sequence, and neither can one from 0xF8 on, so both get -1.
    int n = c < 0x80             ? 0
            : (c & 0xE0) == 0xC0 ? 1
            : (c & 0xF0) == 0xE0 ? 2
            : (c & 0xF8) == 0xF0 ? 3
                                 : -1;
    // The last byte of the sequence stands at i + n and must lie inside the text; this catches a
    // sequence cut off at the end, before the loop below reads it. A negative n is ruled out
    // first.
    if (n < 0 || i + n >= text.size() + (n == 0)) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. For
    // E2 82 AC the code goes from 2 to 2 * 64 + 2 = 0x82 and then to 0x82 * 64 + 0x2C = 0x20AC.
    uint32_t code = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = code << 6 | (d & 0x3F);
    }
    // The smallest code that needs n continuation bytes. C0 AF decodes to 0x2F, below 0x80, and is
    // refused as overlong. ED A0 80 gives 0xD800, a surrogate, and F4 90 80 80 gives 0x110000,
    // just past the last character.
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// A file name given as raw bytes, with the form it must take inside a JSON string.
struct NameCase {
  const char* Name;
  std::string File;
  std::string InJson;  // how the name stands between the quotes
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.Name;
}

// Some literals are split in two because a \x escape takes in all the hex digits that follow:
// "\xa9au" would read the a as a third digit. Well-formed sequences stay as they are. When a
// sequence is refused, each of its bytes is written alone, so the three bytes of a surrogate
// become three escapes.
const NameCase NameCases[] = {
    {"plain", "level.txt", "level.txt"},
    {"utf8 kept",
     "niv\xc3\xa9"
     "au\xe2\x82\xac\xf0\x9f\x8e\xae.txt",
     "niv\xc3\xa9"
     "au\xe2\x82\xac\xf0\x9f\x8e\xae.txt"},
    {"latin1 byte",
     "niv\xe9"
     "au.txt",
     "niv\\u00e9au.txt"},
    {"stray continuation",
     "a\x80"
     "b",
     "a\\u0080b"},
    {"overlong slash",
     "a\xc0\xaf"
     "b",
     "a\\u00c0\\u00afb"},
    {"surrogate",
     "a\xed\xa0\x80"
     "b",
     "a\\u00ed\\u00a0\\u0080b"},
    {"beyond the last character", "a\xf4\x90\x80\x80", "a\\u00f4\\u0090\\u0080\\u0080"},
    {"cut sequence at the end", "a\xe2\x82", "a\\u00e2\\u0082"},
    {"byte 255", "\xff", "\\u00ff"},
    {"newline and escape", "a\nb\x1b", "a\\u000ab\\u001b"},
};

class LintJsonNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(LintJsonNameTest, IsValidUtf8WithEveryOtherByteAsU00XX) {
  // An empty list of findings leaves the name as the only part of the output that varies.
  std::string json = FindingsAsJson(GetParam().File, {});
  EXPECT_EQ(json, "{\"file\": \"" + GetParam().InJson + "\", \"findings\": []}\n");
  EXPECT_TRUE(IsUtf8(json));
  // The object for a file that can't be read quotes the name too and must stay UTF-8 in the same
  // way.
  EXPECT_TRUE(IsUtf8(ReadErrorAsJson(GetParam().File, "x")));
}

INSTANTIATE_TEST_SUITE_P(Names, LintJsonNameTest, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<NameCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

// Mutated maps (bytes replaced, dropped and doubled, by a fixed seed): the
// checks never fail, every report is well formed, and JSON stays UTF-8 for
// whatever bytes the messages quote.
TEST(LintAnyBytes, EveryReportIsWellFormed) {
  // The C++ standard fixes the sequence of mt19937 for a given seed, and the remainders are taken
  // from it directly, so a failing round comes back with the same bytes on another run or
  // platform. The library's distributions give no such promise.
  std::mt19937 random(20261224);
  const std::string base = Base();
  for (int round = 0; round < 500; ++round) {
    std::string bytes = base;
    int edits = 1 + static_cast<int>(random() % 40);
    // From 1 to 40 edits. The loop stops when the text is empty, since the next line would then
    // take a remainder by zero.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0:
          bytes[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          // Drops 1 to 70 bytes, which can be more than a whole row with its line end (66). Near
          // the end of the text erase takes just what is there.
          bytes.erase(at, 1 + random() % 70);
          break;
        default:
          // Doubles a run of bytes in front of itself. substr makes a separate copy first, so
          // growing the string can't disturb what is being inserted.
          bytes.insert(at, bytes.substr(at, 1 + random() % 70));
          break;
      }
    }
    // Adds the number of the round to failure messages, which is what identifies the mutated text.
    SCOPED_TRACE(round);
    std::vector<LintFinding> findings = Lint(bytes);
    for (const LintFinding& f : findings) {
      EXPECT_FALSE(f.Kind.empty());
      EXPECT_FALSE(f.Message.empty());
      EXPECT_GE(f.Count, 1);
      EXPECT_GE(f.LastLine, f.Line);
      // The column is required to count from 1 only when the finding has a line.
      if (f.Line > 0) {
        EXPECT_GE(f.Column, 1);
      }
    }
    std::string json = FindingsAsJson("m", findings);
    ASSERT_TRUE(IsUtf8(json)) << json;
    // A message or kind invented in one place isn't enough: the kind has to be listed in
    // LintKinds, by which users can also name it.
    for (const LintFinding& f : findings)
      EXPECT_NE(std::find(LintKinds.begin(), LintKinds.end(), f.Kind), LintKinds.end()) << f.Kind;
    // Without a limit there is no closing note, so each line must be a finding. A raw newline let
    // through from a quoted byte would split a finding into lines that don't match the pattern.
    std::istringstream lines(FindingsAsText("m", findings));
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(std::regex_match(line, FindingLine)) << line;
    std::string text = FindingsAsText("m", findings, 5);
    // With a limit of 5, eight findings give 5 + 1 = 6 lines and three findings give 3, with no
    // note.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')),
              std::min<size_t>(findings.size(), 5) + (findings.size() > 5));
  }
}

// ---- The program, in child processes ----

ChildEnd RunLint(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgramFile(VURN_LINT, args, input);
}

// Counts newlines, so a last line without one isn't counted. As each finding is one line, this is
// also the number of findings printed, plus a note or summary where there is one.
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

  // The clean file prints nothing, so the output begins with lf.txt. rfind with position 0 tests
  // for a prefix. The two lines are the lone LF and the file size that is one byte off, and the
  // first of them is the error behind the exit code of 1.
  ChildEnd found = RunLint({"clean.txt", "lf.txt"});
  EXPECT_EQ(found.ExitCode, 1);
  EXPECT_EQ(found.Stdout.rfind("lf.txt:7:65: error: the line ends with a line feed (LF) alone", 0),
            0u)
      << found.Stdout;
  EXPECT_EQ(Lines(found.Stdout), 2u) << found.Stdout;

  // Warnings alone are no failure.
  WriteFileBytes("junk.txt", Text(BaseRows(), "1 5 hard"));
  ChildEnd warned = RunLint({"junk.txt"});
  EXPECT_EQ(warned.ExitCode, 0);
  EXPECT_EQ(warned.Stdout.rfind("junk.txt:1:5: warning: 'hard' after", 0), 0u) << warned.Stdout;

  // A file that cannot be read: one line on stderr, the other files still checked.
  ChildEnd missing = RunLint({"missing.txt", "lf.txt"});
  // The errors in lf.txt alone would give 1; a file that can't be read takes precedence with 2.
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(missing.Stderr, "vurnmap-lint: missing.txt: No such file or directory\n");
  EXPECT_EQ(Lines(missing.Stdout), 2u) << missing.Stdout;
}

TEST(LintProgram, JsonGivesOneObjectPerFile) {
  ScratchDir dir;
  WriteFileBytes("clean.txt", Base());
  WriteFileBytes("junk.txt", Text(BaseRows(), "1 5 hard"));
  // The objects come in the order of the arguments, one on each line. The missing file gets an
  // object with an error in place of its findings, so a program reading the output learns of it
  // there.
  ChildEnd r = RunLint({"--json", "clean.txt", "junk.txt", "missing.txt"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout,
            "{\"file\": \"clean.txt\", \"findings\": []}\n"
            "{\"file\": \"junk.txt\", \"findings\": [{\"kind\": \"first-line-junk\", \"severity\": "
            "\"warning\", \"line\": 1, \"column\": 5, \"last_line\": 1, \"count\": 1, \"message\": "
            "\"'hard' after the two numbers: the editor skips the rest of the line\"}]}\n"
            "{\"file\": \"missing.txt\", \"error\": \"No such file or directory\"}\n");
}

TEST(LintProgram, NamesThatAreNoUtf8OrHoldANewlineStayReadable) {
  ScratchDir dir;
  // The byte E9 alone is no UTF-8, and the newline would break a report into two lines. The text
  // form keeps the first and writes the second as \x0A; JSON writes both as escapes.
  const std::string odd = "lev\xe9l\nnew.txt";
  WriteFileBytes(odd, Text(BaseRows(), "1 5 hard"));
  ChildEnd text = RunLint({odd});
  EXPECT_EQ(text.ExitCode, 0);
  EXPECT_EQ(text.Stdout.rfind("lev\xe9l\\x0Anew.txt:1:5: warning: ", 0), 0u) << text.Stdout;
  EXPECT_EQ(Lines(text.Stdout), 1u);
  ChildEnd json = RunLint({"--json", odd});
  EXPECT_EQ(json.Stdout.rfind("{\"file\": \"lev\\u00e9l\\u000anew.txt\", ", 0), 0u) << json.Stdout;
  EXPECT_TRUE(IsUtf8(json.Stdout));
  ChildEnd missing = RunLint({"gone\n.txt"});
  EXPECT_EQ(missing.Stderr, "vurnmap-lint: gone\\x0A.txt: No such file or directory\n");
}

TEST(LintProgram, MaxFindingsEndsTheListWithHowManyMore) {
  ScratchDir dir;
  auto rows = BaseRows();
  // y runs over 2, 4 to 36, which is (36 - 2) / 2 + 1 = 18 rows. The clean row between any two of
  // them prevents folding.
  for (int y = 2; y < 38; y += 2) rows[y][5] = 'x';  // 18 findings on lines apart
  WriteFileBytes("many.txt", Text(rows));
  // A limit of 0 means no limit. With 3 the output has 3 findings and the note about the 15
  // others, 4 lines in all.
  ChildEnd all = RunLint({"--max-findings", "0", "many.txt"});
  EXPECT_EQ(Lines(all.Stdout), 18u) << all.Stdout;
  ChildEnd three = RunLint({"-m", "3", "many.txt"});
  EXPECT_EQ(three.ExitCode, 0);
  EXPECT_EQ(Lines(three.Stdout), 4u) << three.Stdout;
  EXPECT_NE(three.Stdout.find("many.txt: note: 15 more findings not shown (--max-findings)\n"),
            std::string::npos)
      << three.Stdout;
  EXPECT_EQ(RunLint({"--max-findings=3", "many.txt"}).Stdout, three.Stdout);
  for (int y = 3; y < 38; y += 2) rows[y][6] = 'y';  // and as many more, folded
  rows[39][3] = 'y';
  WriteFileBytes("more.txt", Text(rows));
  ChildEnd folded = RunLint({"more.txt"});
  EXPECT_EQ(Lines(folded.Stdout), 2u) << folded.Stdout;
  EXPECT_NE(folded.Stdout.find("; 36 such findings on lines 4 to 39 [no-cell-code]\n"),
            std::string::npos)
      << folded.Stdout;
  // 19 bytes of no cell kind on lines apart, and 19 walled-in points.
  auto spread = BaseRows();
  // Odd rows get a stretch of wall and a byte that is no cell code; even rows get a point between
  // walls, closed above and below by the odd rows or the border. That makes 19 findings of each
  // kind, none on neighbouring lines of the same kind, 38 in all.
  for (int y = 1; y < 39; ++y) {
    spread[y].replace(19, 3, y % 2 ? "###" : "#.#");
    if (y % 2) spread[y][10] = 'x';
  }
  WriteFileBytes("spread.txt", Text(spread));
  ChildEnd limited = RunLint({"spread.txt"});
  // No limit is given, so this pins the default: 20 findings and the note about the other 38 - 20
  // = 18.
  EXPECT_EQ(Lines(limited.Stdout), 21u) << limited.Stdout;
  EXPECT_NE(
      limited.Stdout.find("\nspread.txt: note: 18 more findings not shown (--max-findings)\n"),
      std::string::npos)
      << limited.Stdout;
  // JSON carries every finding.
  ChildEnd json = RunLint({"--json", "-m", "1", "spread.txt"});
  // Counts opening braces, one for the file's object and one for each of the 38 findings. The
  // limit of 1 has no effect on JSON.
  EXPECT_EQ(std::count(json.Stdout.begin(), json.Stdout.end(), '{'), 1 + 38) << json.Stdout;
}

TEST(LintProgram, AFolderChecksItsMapFilesInNameOrderWithASummary) {
  ScratchDir dir;
  // Having a name that ends in .txt isn't enough to be taken as a map: this folder is passed over,
  // as is the file named just ".txt" below.
  std::filesystem::create_directories("levels/deeper.txt");  // a folder, not a map
  WriteFileBytes("levels/b.txt", Text(BaseRows(), "1 5 hard"));
  WriteFileBytes("levels/a.txt", Base());
  WriteFileBytes("levels/c.txt", Text(BaseRows(), "1x 5"));
  WriteFileBytes("levels/notes.md", "not a map");
  WriteFileBytes("levels/.txt", "not a map name");
  WriteFileBytes("other.txt", LfAfterLine(Base(), 7));
  // The target is resolved from the folder that holds the link, hence the "../". The linked file
  // is checked under the link's name, d.txt.
  std::filesystem::create_symlink("../other.txt", "levels/d.txt");
  ChildEnd r = RunLint({"levels"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "");
  // The clean a.txt prints no line but is counted among the 4 files. The findings are 1 for b, 1
  // for c and 2 for d; b has only a warning, so 2 files have errors.
  EXPECT_EQ(r.Stdout,
            "levels/b.txt:1:5: warning: 'hard' after the two numbers: the editor skips the rest of "
            "the line [first-line-junk]\n"
            "levels/c.txt:1:1: error: the minimal score '1x' is no numeral: the editor stops with "
            "Runtime error 106 [number-invalid]\n"
            "levels/d.txt:7:65: error: the line ends with a line feed (LF) alone, not CR LF: the "
            "editor ends a line only at a carriage return (CR); each row so ended moves the rows "
            "below one column left [lf-line-end]\n"
            "levels/d.txt:42:1: warning: the file is 2644 bytes; with its first line of 5 bytes a "
            "map file is 2645 [file-size]\n"
            "levels: 4 files, 4 findings, 2 files with errors\n");
  // The slash at the end of the folder's name isn't doubled in the file names, and an option may
  // follow the operands.
  ChildEnd slash = RunLint({"levels/", "-j"});
  EXPECT_EQ(slash.Stdout.substr(0, slash.Stdout.find('\n')),
            "{\"file\": \"levels/a.txt\", \"findings\": []}");
  // The last opening brace starts the summary, which is the final object and names the folder as
  // it was given.
  EXPECT_EQ(slash.Stdout.substr(slash.Stdout.rfind('{')),
            "{\"folder\": \"levels/\", \"files\": 4, \"findings\": 4, \"files_with_errors\": 2}\n");
  std::filesystem::create_directory("empty");
  ChildEnd empty = RunLint({"empty"});
  // A folder without maps is no failure, and the summary still shows that it was looked at.
  EXPECT_EQ(empty.ExitCode, 0);
  EXPECT_EQ(empty.Stdout, "empty: 0 files, 0 findings, 0 files with errors\n");
}

// In a folder, a link to nothing and a file that cannot be read are
// findings of their own, in the findings' form, and exit status 2.
TEST(LintProgram, AFolderEntryThatCannotBeReadIsAFindingAndExitStatus2) {
  ScratchDir dir;
  std::filesystem::create_directory("levels");
  WriteFileBytes("levels/a.txt", Base());
  // b.txt points to a missing file, loop.txt reaches the same missing file through b.txt, and
  // loop2.txt points to itself. The first two get the same message; the last fails in the system's
  // own words for a link that can't be followed.
  std::filesystem::create_symlink("gone.txt", "levels/b.txt");
  std::filesystem::create_symlink("b.txt", "levels/loop.txt");
  std::filesystem::create_symlink("loop2.txt", "levels/loop2.txt");
  ChildEnd r = RunLint({"levels"});
  // The exit code is 2 as for a missing file named on the command line, but here the report goes
  // to standard output among the findings, and standard error stays empty.
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stderr, "");
  EXPECT_EQ(r.Stdout,
            "levels/b.txt:1:1: error: the file cannot be read: a link to no file [unreadable]\n"
            "levels/loop.txt:1:1: error: the file cannot be read: a link to no file "
            "[unreadable]\n"
            "levels/loop2.txt:1:1: error: the file cannot be read: a link that cannot be "
            "followed: Too many levels of symbolic links [unreadable]\n"
            "levels: 4 files, 3 findings, 3 files with errors\n");
  // In JSON the entry takes the form of an error object, with just the reason and no "the file
  // cannot be read" before it.
  ChildEnd json = RunLint({"--json", "levels"});
  EXPECT_EQ(json.ExitCode, 2);
  EXPECT_NE(json.Stdout.find("{\"file\": \"levels/b.txt\", \"error\": \"a link to no file\"}\n"),
            std::string::npos)
      << json.Stdout;
}

TEST(LintProgram, AFolderFileThatMayNotBeReadIsAFindingAndExitStatus2) {
  ScratchDir dir;
  std::filesystem::create_directory("levels");
  WriteFileBytes("levels/a.txt", Base());
  WriteFileBytes("levels/e.txt", "");
  chmod("levels/e.txt", 0);
  // Permission bits don't stop root, so the file would be read as an empty map and bring other
  // findings. The test is skipped in that case.
  if (access("levels/e.txt", R_OK) == 0) GTEST_SKIP() << "root reads any file";
  ChildEnd unreadable = RunLint({"levels"});
  EXPECT_EQ(unreadable.ExitCode, 2);
  EXPECT_EQ(unreadable.Stderr, "");
  // The counts of one are written in the singular, "1 finding" and "1 file with errors".
  EXPECT_EQ(unreadable.Stdout,
            "levels/e.txt:1:1: error: the file cannot be read: Permission denied [unreadable]\n"
            "levels: 2 files, 1 finding, 1 file with errors\n");
}

// Three warnings on lines apart, one error-free file.
std::string ThreeWarnings() {
  auto rows = BaseRows();
  rows[3][10] = rows[6][10] = rows[9][10] = 'x';
  return Text(rows);
}

// One run of the program with the exit code, the standard error and the number of findings it must
// give.
struct ExitCase {
  const char* Name;
  std::vector<std::string> Args;  // in a folder holding the files below
  int ExitCode;
  std::string Stderr;
  size_t Findings;  // lines on standard output
};

void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.Name;
}

// The limit is inclusive: 3 warnings pass with --max-warnings 3 and fail with 2. It holds for the
// sum over the files, so two files with 3 each make 6 against a limit of 4. A disabled kind counts
// neither as an error nor towards the limit, and a file that can't be read gives 2 even when
// another file has an error.
const ExitCase ExitCases[] = {
    {"clean", {"clean.txt"}, 0, "", 0},
    {"warnings alone", {"warned.txt"}, 0, "", 3},
    {"an error", {"noexit.txt"}, 1, "", 1},
    {"warnings within the limit", {"--max-warnings", "3", "warned.txt"}, 0, "", 3},
    {"warnings over the limit",
     {"--max-warnings=2", "warned.txt"},
     1,
     "vurnmap-lint: 3 warnings, more than --max-warnings 2\n",
     3},
    {"warnings over the limit across files",
     {"--max-warnings", "4", "warned.txt", "warned2.txt"},
     1,
     "vurnmap-lint: 6 warnings, more than --max-warnings 4\n",
     6},
    {"no warning allowed", {"--max-warnings", "0", "clean.txt"}, 0, "", 0},
    {"the error's kind disabled", {"--disable", "no-exit", "noexit.txt"}, 0, "", 0},
    {"another kind disabled", {"-d", "keys-doors", "noexit.txt"}, 1, "", 1},
    {"disabled warnings do not count",
     {"--disable=no-cell-code", "--max-warnings", "0", "warned.txt"},
     0,
     "",
     0},
    {"two kinds disabled",
     {"-d", "no-exit", "-d", "no-cell-code", "noexit.txt", "warned.txt"},
     0,
     "",
     0},
    {"a file that cannot be read",
     {"missing.txt", "noexit.txt"},
     2,
     "vurnmap-lint: missing.txt: No such file or directory\n",
     1},
};

class LintExitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(LintExitTest, ErrorsFailWarningsOnlyOverTheLimit) {
  ScratchDir dir;
  // The same four files are written for each case, so an entry in the table needs nothing but its
  // arguments. In noexit.txt the X of row 1 is blanked, which gives one error.
  WriteFileBytes("clean.txt", Base());
  WriteFileBytes("warned.txt", ThreeWarnings());
  WriteFileBytes("warned2.txt", ThreeWarnings());
  WriteFileBytes("noexit.txt", WithCell(5, 1, ' '));
  ChildEnd r = RunLint(GetParam().Args);
  EXPECT_EQ(r.ExitCode, GetParam().ExitCode);
  EXPECT_EQ(r.Stderr, GetParam().Stderr);
  // The line count equals the findings because no case names a folder or goes beyond the default
  // limit; the pattern check below would fail on a note or a summary line.
  EXPECT_EQ(Lines(r.Stdout), GetParam().Findings) << r.Stdout;
  std::istringstream lines(r.Stdout);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(std::regex_match(line, FindingLine)) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, LintExitTest, testing::ValuesIn(ExitCases),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(LintProgram, FindingsAboutTheWholeLevelStandAtTheFirstLine) {
  ScratchDir dir;
  WriteFileBytes("bare.txt",
                 Text(std::vector<std::string>(MapHeight, std::string(64, ' ')), "0 5"));
  ChildEnd r = RunLint({"bare.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stdout,
            "bare.txt:1:1: error: no start cell (S): the editor's cursor stays where it was "
            "[no-start]\n"
            "bare.txt:1:1: error: no exit cell (X) [no-exit]\n");
}

// A folder's files swapped for FIFOs between the listing and the opens, by
// a loop in the test process while the checker runs: every run ends (an
// open that waited for a writer would wait for ever), and a file met as a
// FIFO is a finding. Many runs, each with its own seed.
TEST(LintRace, AFolderWhoseFilesTurnIntoFifosNeverHangsTheCheck) {
  // The maps are clean and are replaced by clean copies, so a finding in this test can only come
  // from a file met as a FIFO.
  ScratchDir dir;
  constexpr int Maps = 200, Runs = 25;
  constexpr int PatienceMs = 60000;  // far beyond a run's own length
  std::filesystem::create_directories("levels");
  std::filesystem::create_directories("pool");
  const std::string map = Base();
  for (int i = 0; i < Maps; ++i) WriteFileBytes("levels/m" + std::to_string(i) + ".txt", map);
  int fifosMet = 0;
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("seed " + std::to_string(run));
    std::mt19937 random(static_cast<unsigned>(run));
    // Set by the loop and asserted after RunChild has returned, so the child has been dealt with
    // before the test ends.
    bool hung = false;
    ChildEnd r = RunChild(
        [] { ExecProgram(VURN_LINT, {"levels"}); },
        [&](pid_t child) {
          auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs);
          for (;;) {
            siginfo_t info{};
            // WNOWAIT leaves the ended child unreaped, so its status is still there for whoever
            // waits for it after this callback. With WNOHANG waitid also returns 0 when nothing
            // has ended and then leaves si_pid at 0; that is why info is cleared in each turn and
            // the pid compared.
            if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == child)
              return;
            // A run past the deadline is killed, because a child blocked in an open would keep the
            // test waiting too.
            if (std::chrono::steady_clock::now() > deadline) {
              hung = true;
              kill(child, SIGKILL);
              return;
            }
            std::string name = "levels/m" + std::to_string(random() % Maps) + ".txt";
            // The FIFO takes the map's name, then a copy of
            // the map takes it back; the name is never missing.
            mkfifo("pool/fifo", 0600);
            // rename replaces the old file in one step. It also takes the FIFO out of the pool, so
            // the next mkfifo finds its name free.
            std::rename("pool/fifo", name.c_str());
            WriteFileBytes("pool/map", map);
            std::rename("pool/map", name.c_str());
          }
        });
    ASSERT_FALSE(hung) << "the check waited on a FIFO";
    // Exit code 1 would mean an error inside a map, and the maps have none. A run gives 0 if it
    // met no FIFO and 2 if it met one.
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 2) << r.ExitCode << r.Stderr;
    std::istringstream lines(r.Stdout);
    std::string line, last;
    // The copy to last is the loop's step, so it also runs after the continue below. The summary
    // is skipped by the checks but still ends up in last, where the number of files is read from
    // it.
    for (; std::getline(lines, line); last = line) {
      if (line.starts_with("levels: ")) continue;
      EXPECT_TRUE(std::regex_match(line, FindingLine)) << line;
      EXPECT_NE(line.find("[unreadable]"), std::string::npos) << line;
      ++fifosMet;
    }
    // The listing passes over a name that holds a FIFO, and one that a
    // rename moves while the folder is read may be missed.
    int files = -1;
    EXPECT_EQ(std::sscanf(last.c_str(), "levels: %d files, ", &files), 1) << last;
    // The count may fall short of 200, for the reasons above, but a listing that lost half of the
    // maps or named one twice beyond the total would fail.
    EXPECT_TRUE(files > Maps / 2 && files <= Maps) << last;
  }
  // How many FIFOs were met depends on timing, so the number is put into gtest's report and not
  // tested.
  RecordProperty("fifos_met", fifosMet);
}

TEST(LintProgram, DashReadsStandardInput) {
  ChildEnd r = RunLint({"-"}, Text(BaseRows(), "65535 5"));
  EXPECT_EQ(r.ExitCode, 1);
  // The report uses "standard input" where a file name would stand. The wrapped minimal score is
  // an error, hence the exit code of 1.
  EXPECT_EQ(r.Stdout.rfind("standard input:1:1: error: the minimal score 65535", 0), 0u)
      << r.Stdout;
}

TEST(LintProgram, HelpVersionAndWrongUse) {
  ChildEnd help = RunLint({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Stdout.rfind("Usage: vurnmap-lint [OPTION]... MAP|FOLDER...\n", 0), 0u);
  // The newline in the expected text is the help's own line break, so wrapping that paragraph
  // differently breaks this check.
  EXPECT_NE(help.Stdout.find("assumes the\ngame's moves"), std::string::npos);
  EXPECT_EQ(RunLint({"-h"}).Stdout, help.Stdout);
  ChildEnd version = RunLint({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // VURN_VERSION is joined with the texts around it at compile time and so must be a string
  // literal.
  EXPECT_EQ(version.Stdout.rfind("vurnmap-lint " VURN_VERSION "\nCopyright (c) ", 0), 0u);
  EXPECT_EQ(RunLint({"-V"}).Stdout, version.Stdout);
}

// Stderr holds only the part of the message that differs; the test adds the program's name before
// it and the hint about --help after it.
struct LintWrongUse {
  const char* Name;
  std::vector<std::string> Args;
  std::string Stderr;
};

void PrintTo(const LintWrongUse& c, std::ostream* out) {
  *out << c.Name;
}

// A missing value is reported with the option as it was typed, -d, while a bad number given to -m
// is reported under --max-findings. In "--max-warnings -1" the next argument is taken as the value
// although it starts with a dash.
const LintWrongUse LintWrongUses[] = {
    {"no map", {}, "no map file given"},
    {"unknown long option", {"--jsn", "a.txt"}, "unknown option '--jsn'"},
    {"unknown short option", {"-x", "a.txt"}, "unknown option '-x'"},
    {"value for a flag", {"--json=yes", "a.txt"}, "option '--json=yes' takes no value"},
    {"max findings without value",
     {"a.txt", "--max-findings"},
     "option --max-findings needs a value"},
    {"max findings not a number",
     {"-m", "3x", "a.txt"},
     "--max-findings takes a whole number from 0 on, not '3x'"},
    {"max findings negative",
     {"--max-findings=-1", "a.txt"},
     "--max-findings takes a whole number from 0 on, not '-1'"},
    {"unknown kind to disable",
     {"--disable", "no-such-kind", "a.txt"},
     "--disable takes a kind of finding, such as no-exit, not 'no-such-kind'"},
    {"disable without value", {"a.txt", "-d"}, "option -d needs a value"},
    {"max warnings negative",
     {"--max-warnings", "-1", "a.txt"},
     "--max-warnings takes a whole number from 0 on, not '-1'"},
    {"max warnings not a number",
     {"--max-warnings=many", "a.txt"},
     "--max-warnings takes a whole number from 0 on, not 'many'"},
};

class LintWrongUseTest : public testing::TestWithParam<LintWrongUse> {};

TEST_P(LintWrongUseTest, OneLineOnStandardErrorAndExitCode2) {
  ScratchDir dir;
  // The file exists and is clean, so the exit code of 2 comes from the options and not from the
  // map.
  WriteFileBytes("a.txt", Base());
  ChildEnd r = RunLint(GetParam().Args);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(r.Stderr, "vurnmap-lint: " + GetParam().Stderr + "; try 'vurnmap-lint --help'\n");
}

INSTANTIATE_TEST_SUITE_P(Options, LintWrongUseTest, testing::ValuesIn(LintWrongUses),
                         [](const testing::TestParamInfo<LintWrongUse>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(LintProgram, TwoDashesEndTheOptions) {
  ScratchDir dir;
  // The file bears the name of an option. After "--" the program has to take it as a map; the text
  // output proves that it wasn't also read as the switch to JSON.
  WriteFileBytes("--json", Text(BaseRows(), "1 5 hard"));
  ChildEnd r = RunLint({"--", "--json"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout.rfind("--json:1:5: warning: ", 0), 0u) << r.Stdout;
}

}  // namespace

namespace {
// Without a pack file the names come in order with numbers compared by value, so level9 stands
// before level10, which plain byte order would reverse. With one, the files it lists come first in
// its order, and the rest follow in the usual order.
TEST(LintProgram, AFolderFollowsItsPackFileAndNumbersByValue) {
  ScratchDir dir;
  std::filesystem::create_directories("levels");
  for (const char* name : {"level10.txt", "level9.txt", "b.txt", "a.txt"})
    WriteFileBytes(std::string("levels/") + name, Base());
  // An empty PackFile means that no pack.txt is written. The second case mixes CR LF and LF ends
  // and lists a map that doesn't exist, which must be passed over without a trace in the output.
  struct Case {
    std::string PackFile, Order;
  } cases[] = {
      {"", "a b level9 level10"},
      {"level10.txt\r\nmissing.txt\nb.txt\n", "level10 b a level9"},
  };
  for (const Case& c : cases) {
    // Clears what an earlier case left; std::filesystem::remove simply returns false when the file
    // isn't there.
    std::filesystem::remove("levels/pack.txt");
    if (!c.PackFile.empty()) WriteFileBytes("levels/pack.txt", c.PackFile);
    ChildEnd r = RunLint({"--json", "levels"});
    std::string order;
    // Collects the names from the objects in the order they were printed. The search text is 16
    // characters long, so adding 16 moves to the start of the name, which runs up to ".txt". The
    // summary has the keys "folder" and "files", and neither matches.
    for (size_t at = 0; (at = r.Stdout.find("\"file\": \"levels/", at)) != std::string::npos;) {
      at += 16;
      if (!order.empty()) order += ' ';
      order += r.Stdout.substr(at, r.Stdout.find(".txt", at) - at);
    }
    EXPECT_EQ(order, c.Order) << r.Stdout;
    // pack.txt also ends in .txt, so a count of 5 in the second case would show that it had been
    // checked as a map.
    EXPECT_NE(r.Stdout.find("\"files\": 4,"), std::string::npos) << "pack.txt is no level";
  }
}
}  // namespace
