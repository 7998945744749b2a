#include "map/MapLint.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/MapReading.h"
#include "map/SortStably.h"
#include "runtime/BoundedText.h"
#include "runtime/NumberRule.h"

const char ReachabilityNote[] =
    "assuming the game's moves: up, down, left or right onto any cell but a block";

const char ScoreNote[] = "assuming each point and each meater scores one";

const std::vector<std::string_view> LintKinds = {"lf-line-end",
                                                 "row-length",
                                                 "rows-start",
                                                 "number-not-on-first-line",
                                                 "number-wraps",
                                                 "number-cut",
                                                 "number-invalid",
                                                 "number-missing",
                                                 "wave-depth-missing",
                                                 "first-line-junk",
                                                 "no-cell-code",
                                                 "after-last-row",
                                                 "rows-missing",
                                                 "file-size",
                                                 "no-start",
                                                 "several-starts",
                                                 "no-exit",
                                                 "points-score",
                                                 "keys-doors",
                                                 "unreachable"};

namespace {
constexpr long RowBytes = MapWidth + 2;  // a row's cells and the two bytes dropped after them
constexpr long GridBytes = RowBytes * MapHeight;

// A line of the file as a text editor shows it: ended by LF, with a CR right
// before that LF counted as part of the line end.
struct Line {
  long Start;
  long Length;    // without the line end
  int EndLength;  // 2 for CR LF, 1 for LF alone, 0 for a last line without one
};

// The editor's reader over the bytes, noting where the first number's run
// begins (the first byte above 32 that the number rule takes).
struct TrackedSource {
  const uint8_t* Bytes;
  long Size;
  long Position = 0;
  long RunStart = -1;

  int Peek() const { return Position < Size ? Bytes[Position] : EndOfSource; }
  void Take() {
    if (RunStart < 0 && Bytes[Position] > 32) RunStart = Position;
    ++Position;
  }
};

// What one run of the checks works on.
struct LintState {
  const uint8_t* Bytes;
  long Size;
  std::vector<Line> Lines;
  std::vector<LintFinding> Findings;
  MapRead Read;  // the map as the editor reads it
};

// The kinds that change what the editor reads from the file, or leave a
// level that cannot be completed; the others are warnings.
constexpr std::string_view ErrorKinds[] = {"number-invalid", "number-cut",   "rows-start",
                                           "row-length",     "rows-missing", "lf-line-end",
                                           "no-start",       "no-exit",      "points-score"};

// The findings about the level, which follow from how the file was read.
constexpr std::string_view LevelKinds[] = {"several-starts", "unreachable", "points-score"};

template <size_t N>
bool Among(std::string_view kind, const std::string_view (&kinds)[N]) {
  return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

std::vector<Line> SplitLines(const uint8_t* bytes, long size) {
  std::vector<Line> lines;
  long start = 0;
  for (long i = 0; i < size; ++i) {
    if (bytes[i] != 10) continue;
    bool cr = i > start && bytes[i - 1] == 13;
    lines.push_back({start, i - start - (cr ? 1 : 0), cr ? 2 : 1});
    start = i + 1;
  }
  if (start < size) lines.push_back({start, size - start, 0});
  return lines;
}

// The line (from 0) and column (from 1) of a byte; the end of the file is
// the place right after the last byte.
void PlaceOf(const LintState& s, long offset, int& line, int& column) {
  if (s.Lines.empty()) {
    line = 0;
    column = 1;
    return;
  }
  if (offset >= s.Size) {
    const Line& last = s.Lines.back();
    if (last.EndLength > 0) {
      line = static_cast<int>(s.Lines.size());
      column = 1;
    } else {
      line = static_cast<int>(s.Lines.size()) - 1;
      column = static_cast<int>(last.Length) + 1;
    }
    return;
  }
  auto after = std::upper_bound(s.Lines.begin(), s.Lines.end(), offset,
                                [](long o, const Line& l) { return o < l.Start; });
  line = static_cast<int>(after - s.Lines.begin()) - 1;
  column = static_cast<int>(offset - s.Lines[line].Start) + 1;
}

void Add(LintState& s, const char* kind, int line, int column, std::string message) {
  s.Findings.push_back({kind, line, column, std::move(message),
                        Among(kind, ErrorKinds) ? LintError : LintWarning, line});
}

// A finding about the whole level, at the start of the first line.
void AddAboutLevel(LintState& s, const char* kind, std::string message) {
  Add(s, kind, 1, 1, std::move(message));
  s.Findings.back().AboutLevel = true;
}

// A finding at a byte of the file (line numbers from 1 in the finding).
void AddAt(LintState& s, const char* kind, long offset, std::string message) {
  int line, column;
  PlaceOf(s, offset, line, column);
  Add(s, kind, line + 1, column, std::move(message));
}

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A byte as a message shows it: printable ones quoted, the rest by number.
std::string ByteName(uint8_t b) {
  if (b > 32 && b < 127) return Format("'%c' (%d)", b, b);
  switch (b) {
    case 9:
      return "a tab (9)";
    case 13:
      return "a carriage return (CR, byte 13)";
    case 26:
      return "the end-of-file mark (byte 26)";
  }
  return Format("byte %d", b);
}

// A piece of the file's text for a message, unprintable bytes as \xNN.
std::string Quoted(const uint8_t* bytes, long length) {
  auto shown = [](unsigned char b) { return b >= 32 && b < 127 && b != '\'' && b != '\\'; };
  std::string_view piece(reinterpret_cast<const char*>(bytes),
                         static_cast<std::size_t>(std::min(length, 24L)));
  return "'" + EscapedText(piece, shown) + (length > 24 ? "...'" : "'");
}

// The numbers on the line of the first number: a value that wraps, a run
// cut after 32 bytes, the wave-searching depth missing or no numeral, and
// text after the two numbers.
void CheckNumberLine(LintState& s, const Line& line, long runStart, long runEnd, int16_t score,
                     int64_t exact) {
  const uint8_t* b = s.Bytes;
  long lineEnd = line.Start + line.Length;
  long tokenEnd = runEnd;
  while (tokenEnd < lineEnd && b[tokenEnd] > 32) ++tokenEnd;
  if (tokenEnd > runEnd) {
    AddAt(s, "number-cut", runStart,
          Format("the minimal score %s is longer than %d bytes: the editor reads only the first "
                 "%d",
                 Quoted(b + runStart, tokenEnd - runStart).c_str(), NumeralRunLimit,
                 NumeralRunLimit));
  } else if (exact != score) {
    AddAt(s, "number-wraps", runStart,
          Format("the minimal score %lld lies outside -32768..32767: the editor reads it as %d",
                 static_cast<long long>(exact), score));
    s.Findings.back().Severity = LintError;
  }
  // The tokens after it, separated by blanks and other bytes of code 32 or less.
  int token = 0;
  for (long i = tokenEnd; i < lineEnd;) {
    if (b[i] <= 32) {
      ++i;
      continue;
    }
    long start = i;
    while (i < lineEnd && b[i] > 32) ++i;
    long length = i - start;
    ++token;
    int16_t depth;
    int64_t value;
    if (token == 1 && length <= NumeralRunLimit &&
        ParseNumeral(b + start, static_cast<int>(length), depth, &value)) {
      if (value != depth)
        AddAt(s, "number-wraps", start,
              Format("the wave-searching depth %lld lies outside -32768..32767: as a 16-bit "
                     "number it is %d",
                     static_cast<long long>(value), depth));
      continue;
    }
    AddAt(s, "first-line-junk", start,
          token == 1 ? Format("%s stands where the wave-searching depth should be",
                              Quoted(b + start, length).c_str())
                     : Format("%s after the two numbers: the editor skips the rest of the line",
                              Quoted(b + start, lineEnd - start).c_str()));
    if (token > 1) return;
  }
  if (token == 0)
    Add(s, "wave-depth-missing", static_cast<int>(&line - s.Lines.data()) + 1,
        static_cast<int>(line.Length) + 1, "no wave-searching depth after the minimal score");
}

// Where the rows begin when that is not the line after the first number.
void CheckGridStart(LintState& s, long numberLine, long gridStart) {
  const Line& line = s.Lines[numberLine];
  long expected = line.Start + line.Length + line.EndLength;
  if (gridStart == expected) return;
  int at = static_cast<int>(numberLine) + 1, column = static_cast<int>(line.Length) + 1;
  bool afterCr = gridStart > 0 &&
                 (s.Bytes[gridStart - 1] == 13 ||
                  (s.Bytes[gridStart - 1] == 10 && gridStart > 1 && s.Bytes[gridStart - 2] == 13));
  int rowLine, rowColumn;
  PlaceOf(s, gridStart, rowLine, rowColumn);
  if (gridStart >= s.Size && !afterCr) {
    Add(s, "rows-start", at, column,
        "no carriage return (CR) follows the first number: the editor skips to the end of the "
        "file and reads all "
        "2560 cells as the end-of-file mark (byte 26)");
  } else if (gridStart < s.Size && s.Bytes[gridStart] == 26) {
    Add(s, "rows-start", at, column,
        Format("the end-of-file mark (byte 26) ends the skip after the first number: the editor "
               "begins the rows at line %d, column %d",
               rowLine + 1, rowColumn));
  } else {
    Add(s, "rows-start", at, column,
        Format("the first number's line does not end in CR LF: the editor skips to the next CR "
               "and begins the rows at line %d, column %d",
               rowLine + 1, rowColumn));
  }
}

// "1 byte", "2 bytes".
std::string Count(long n, const char* one, const char* many) {
  return Format("%ld %s", n, n == 1 ? one : many);
}

// Each row line: its length, its bytes, and how many of the 40 there are.
void CheckRows(LintState& s, long numberLine) {
  for (long k = 0; k < MapHeight; ++k) {
    long index = numberLine + 1 + k;
    if (index >= static_cast<long>(s.Lines.size())) {
      AddAt(s, "rows-missing", s.Size,
            Format("the file ends after %ld of the 40 rows: the editor reads the cells beyond its "
                   "end as end-of-file marks (byte 26)",
                   k));
      return;
    }
    const Line& line = s.Lines[index];
    int lineNumber = static_cast<int>(index) + 1;
    if (line.Length != MapWidth) {
      long move = MapWidth - line.Length;  // > 0: the editor's later rows begin further on
      std::string below = k == MapHeight - 1
                              ? std::string()
                              : ", so the rows below move " +
                                    Count(move < 0 ? -move : move, "column", "columns") +
                                    (move > 0 ? " left" : " right");
      Add(s, "row-length", lineNumber, static_cast<int>(std::min<long>(line.Length, MapWidth)) + 1,
          Format("map row y=%ld is %ld bytes long, not 64: the editor takes 64 bytes for each "
                 "row%s",
                 k, line.Length, below.c_str()));
    }
    long odd = 0, first = -1;
    for (long i = line.Start; i < line.Start + line.Length; ++i) {
      if (BrushOfCode(s.Bytes[i]) >= 0) continue;
      if (first < 0) first = i;
      ++odd;
    }
    if (odd > 0) {
      std::string more = odd > 1 ? Format(" (%ld such bytes on this line)", odd) : std::string();
      AddAt(s, "no-cell-code", first,
            Format("%s is no cell code: the editor shows an empty cell%s",
                   ByteName(s.Bytes[first]).c_str(), more.c_str()));
    }
  }
  long last = numberLine + MapHeight;
  if (last + 1 < static_cast<long>(s.Lines.size())) {
    long start = s.Lines[last + 1].Start;
    AddAt(s, "after-last-row", start,
          Count(s.Size - start, "byte", "bytes") +
              " after the last row: the editor does not read them");
  }
}

// Every line that ends with LF alone, as one finding at the first of them.
void CheckLineEnds(LintState& s, long numberLine, bool rowsRead) {
  long count = 0, first = -1;
  bool inRows = false;
  for (long i = 0; i < static_cast<long>(s.Lines.size()); ++i) {
    if (s.Lines[i].EndLength != 1) continue;
    if (first < 0) first = i;
    ++count;
    if (rowsRead && i > numberLine && i < numberLine + MapHeight) inRows = true;
  }
  if (count == 0) return;
  std::string others = count > 1 ? Format(" (so do %ld more lines)", count - 1) : std::string();
  std::string rows = inRows ? "; each row so ended moves the rows below one column left" : "";
  Add(s, "lf-line-end", static_cast<int>(first) + 1, static_cast<int>(s.Lines[first].Length) + 1,
      Format("the line ends with a line feed (LF) alone, not CR LF%s: the editor ends a line "
             "only at a carriage return (CR)%s",
             others.c_str(), rows.c_str()));
}

// Where the byte of cell (x, y) stands, for the level's findings; the cell
// named as x,y from 0, as the editor's title and the renderer's --cursor
// name it. A cell beyond the end of the file is placed at that end.
void AddAtCell(LintState& s, const char* kind, long gridStart, int x, int y,
               const std::string& message) {
  long offset = gridStart + RowBytes * y + x;
  AddAt(s, kind, offset < s.Size ? offset : s.Size, message + Format(" (cell %d,%d)", x, y));
}

// The level as the editor reads it: start cells, exit, points against the
// minimal score, keys against doors, and reachability from the starts.
void CheckLevel(LintState& s, long gridStart, long scoreOffset, int16_t minScore) {
  const MapGrid& grid = s.Read.Grid;
  int starts = 0, exits = 0, points = 0, keys = 0, doors = 0, lastX = 0, lastY = 0;
  int scoring = 0;  // points and meaters
  static bool reached[MapHeight][MapWidth];
  std::vector<std::pair<int, int>> queue;  // taken from `next` on, in the order found
  std::size_t next = 0;
  for (int y = 0; y < MapHeight; ++y) {
    for (int x = 0; x < MapWidth; ++x) {
      reached[y][x] = false;
      switch (grid[y][x]) {
        case CodeStart:
          ++starts;
          lastX = x;
          lastY = y;
          reached[y][x] = true;
          queue.emplace_back(x, y);
          break;
        case CodeExit:
          ++exits;
          break;
        case CodePoint:
          ++points;
          ++scoring;
          break;
        case CodeMeater:
          ++scoring;
          break;
        case CodeKey:
          ++keys;
          break;
        case CodeDoor:
          ++doors;
          break;
      }
    }
  }
  if (starts > 1)
    AddAtCell(
        s, "several-starts", gridStart, lastX, lastY,
        Format("%d start cells: the editor's cursor goes to the last one read, here", starts));
  while (next < queue.size()) {
    auto [x, y] = queue[next++];
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
      int nx = x + step[0], ny = y + step[1];
      if (nx < 0 || nx >= MapWidth || ny < 0 || ny >= MapHeight) continue;
      if (reached[ny][nx] || grid[ny][nx] == CodeBlock) continue;
      reached[ny][nx] = true;
      queue.emplace_back(nx, ny);
    }
  }
  int reachableScoring = 0;
  for (int y = 0; y < MapHeight; ++y) {
    for (int x = 0; x < MapWidth; ++x) {
      CellCode code = grid[y][x];
      if ((code == CodePoint || code == CodeMeater) && reached[y][x]) ++reachableScoring;
      if (starts == 0 || reached[y][x]) continue;
      const char* what = code == CodePoint  ? "point"
                         : code == CodeKey  ? "key"
                         : code == CodeExit ? "exit"
                                            : "";
      if (!*what) continue;
      AddAtCell(s, "unreachable", gridStart, x, y,
                Format("%s cannot be reached from a start cell, %s", what, ReachabilityNote));
      if (code == CodeExit) s.Findings.back().Severity = LintError;
    }
  }
  if (minScore > scoring) {
    AddAt(s, "points-score", scoreOffset,
          Format("the minimal score %d is more than the %d points and meaters on the map (%d "
                 "points), %s",
                 minScore, scoring, points, ScoreNote));
  } else if (starts > 0 && minScore > reachableScoring) {
    AddAt(s, "points-score", scoreOffset,
          Format("the minimal score %d is more than the %d points and meaters that can be "
                 "reached from a start, %s, %s",
                 minScore, reachableScoring, ScoreNote, ReachabilityNote));
  }
  if (starts == 0)
    AddAboutLevel(s, "no-start", "no start cell (S): the editor's cursor stays where it was");
  if (exits == 0) AddAboutLevel(s, "no-exit", "no exit cell (X)");
  auto count = [](int n, const char* one, const char* many) { return Count(n, one, many); };
  if (keys < doors)
    AddAboutLevel(
        s, "keys-doors",
        count(doors, "door", "doors") + " (%) but only " + count(keys, "key", "keys") + " ($)");
  else if (keys > doors)
    AddAboutLevel(
        s, "keys-doors",
        count(keys, "key", "keys") + " ($) but only " + count(doors, "door", "doors") + " (%)");
}

// The length of the UTF-8 sequence that starts `text`, or 0 when its first
// byte begins none (a stray continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut sequence).
size_t Utf8Length(std::string_view text) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
  if (c == 0xED && b(1) >= 0xA0) return 0;  // a surrogate
  if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
  if (c == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = Utf8Length(text.substr(i));
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || length == 0) {
      out += Format("\\u%04x", c);  // a byte of no UTF-8 as the character of its number
    } else {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
  }
  out += '"';
}

// Folds findings of one kind on the same or the next line into the first.
void Fold(std::vector<LintFinding>& findings) {
  std::vector<LintFinding> folded;
  for (LintFinding& f : findings) {
    if (!folded.empty()) {
      LintFinding& last = folded.back();
      if (!f.AboutLevel && !last.AboutLevel && f.Kind == last.Kind && f.Severity == last.Severity &&
          f.Line <= last.LastLine + 1) {
        last.LastLine = f.Line;
        ++last.Count;
        continue;
      }
    }
    folded.push_back(std::move(f));
  }
  findings = std::move(folded);
}

// 0 for how the file is read, 1 for the level's placed findings, 2 for the
// findings about the whole level.
int Group(const LintFinding& f) {
  return f.AboutLevel ? 2 : Among(f.Kind, LevelKinds) ? 1 : 0;
}

const char* SeverityWord(LintSeverity severity) {
  return severity == LintError ? "error" : "warning";
}
}  // namespace

std::vector<LintFinding> LintMapBytes(const uint8_t* bytes, long size) {
  LintState s{bytes, size, SplitLines(bytes, size), {}, {}};
  // The first number and the start of the grid, by the editor's own rules.
  TrackedSource source{bytes, size};
  int16_t score = 0;
  int64_t exact = 0;
  bool numeral = ReadNumber(source, score, &exact);
  long runStart = source.RunStart, runEnd = source.Position;
  if (!numeral) {
    long end = runEnd;
    while (end < size && bytes[end] > 32) ++end;
    AddAt(s, "number-invalid", runStart,
          Format("the minimal score %s is no numeral: the editor stops with Runtime error 106",
                 Quoted(bytes + runStart, end - runStart).c_str()));
    return s.Findings;
  }
  SkipMapLine(source);
  long gridStart = source.Position;

  int line, column;
  long numberLine;
  if (runStart >= 0) {
    PlaceOf(s, runStart, line, column);
    numberLine = line;
    if (line > 0)
      Add(s, "number-not-on-first-line", line + 1, column,
          Format("line 1 holds no number: the editor takes the minimal score from line %d and "
                 "begins the rows on line %d",
                 line + 1, line + 2));
    CheckNumberLine(s, s.Lines[numberLine], runStart, runEnd, score, exact);
  } else {
    Add(s, "number-missing", 1, 1, "the file holds no number: the editor reads minimal score 0");
    PlaceOf(s, runEnd, line, column);
    numberLine = line;
  }
  CheckLineEnds(s, numberLine, gridStart < size);
  if (numberLine < static_cast<long>(s.Lines.size())) CheckGridStart(s, numberLine, gridStart);
  CheckRows(s, numberLine);

  long rowsStart =
      numberLine < static_cast<long>(s.Lines.size())
          ? s.Lines[numberLine].Start + s.Lines[numberLine].Length + s.Lines[numberLine].EndLength
          : size;
  long expectedSize = rowsStart + GridBytes;
  if (size != expectedSize)
    AddAt(s, "file-size", size,
          "the file is " + Count(size, "byte", "bytes") + "; with its first line of " +
              Count(rowsStart, "byte", "bytes") + Format(" a map file is %ld", expectedSize));

  DecodeMapGrid(bytes, size, s.Read);
  CheckLevel(s, gridStart, runStart >= 0 ? runStart : 0, s.Read.MinScore);

  // How the file is read, in file order, then the level that follows from it.
  SortStably(s.Findings, [](const LintFinding& a, const LintFinding& b) {
    if (Group(a) != Group(b)) return Group(a) < Group(b);
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  });
  Fold(s.Findings);
  return s.Findings;
}

bool HasErrors(const std::vector<LintFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const LintFinding& f) { return f.Severity == LintError; });
}

std::string FindingsAsText(std::string_view file, const std::vector<LintFinding>& findings,
                           int limit) {
  std::string name = EscapedText(file), out;
  size_t shown =
      limit > 0 ? std::min(findings.size(), static_cast<size_t>(limit)) : findings.size();
  for (size_t i = 0; i < shown; ++i) {
    const LintFinding& f = findings[i];
    out += name + Format(":%d:%d: %s: ", f.Line, f.Column, SeverityWord(f.Severity)) + f.Message;
    if (f.Count > 1 && f.LastLine == f.Line)
      out += Format("; %d such findings on line %d", f.Count, f.Line);
    else if (f.Count > 1)
      out += Format("; %d such findings on lines %d to %d", f.Count, f.Line, f.LastLine);
    out += " [" + f.Kind + "]\n";
  }
  if (shown < findings.size())
    out += name + ": note: " +
           Count(static_cast<long>(findings.size() - shown), "more finding", "more findings") +
           " not shown (--max-findings)\n";
  return out;
}

std::string FindingsAsJson(std::string_view file, const std::vector<LintFinding>& findings) {
  std::string out = "{\"file\": ";
  AppendJsonString(out, file);
  out += ", \"findings\": [";
  for (size_t i = 0; i < findings.size(); ++i) {
    const LintFinding& f = findings[i];
    if (i > 0) out += ", ";
    out += "{\"kind\": ";
    AppendJsonString(out, f.Kind);
    out += Format(", \"severity\": \"%s\"", SeverityWord(f.Severity));
    out += Format(", \"line\": %d, \"column\": %d, \"last_line\": %d", f.Line, f.Column,
                  std::max(f.LastLine, f.Line));
    out += Format(", \"count\": %d, \"message\": ", f.Count);
    AppendJsonString(out, f.Message);
    out += "}";
  }
  return out + "]}\n";
}

std::string ReadErrorAsJson(std::string_view file, std::string_view error) {
  std::string out = "{\"file\": ";
  AppendJsonString(out, file);
  out += ", \"error\": ";
  AppendJsonString(out, error);
  return out + "}\n";
}

std::string FolderSummaryAsJson(std::string_view folder, int files, int findings,
                                int filesWithErrors) {
  std::string out = "{\"folder\": ";
  AppendJsonString(out, folder);
  return out + Format(", \"files\": %d, \"findings\": %d, \"files_with_errors\": %d}\n", files,
                      findings, filesWithErrors);
}
