// The text console: 80 x 25 coloured cells with a cursor, line input with
// its editing keys, and the keyboard, speaker, delay and random numbers.
#include "pc/TextScreen.h"

#include <cstdio>
#include <cstring>

#include "pc/Backend.h"
#include "pc/System.h"
#include "pc/Video.h"
#include "runtime/NumberRule.h"
#include "runtime/RunError.h"

TextCell TextScreen[TextRows][TextColumns];
int TextCursorColumn = 1;
int TextCursorRow = 1;
uint8_t TextColour = 0x07;

namespace {
// The console's own state: the line being typed and the one before it (for
// Ctrl-D and Ctrl-F), and the random numbers' state.
struct ConsoleState {
  char Line[LineInputLimit];
  int LineLength = 0;
  char Previous[LineInputLimit];
  int PreviousLength = 0;
  uint64_t Random = 1;
};
ConsoleState Console;

void ScrollUp() {
  std::memmove(TextScreen[0], TextScreen[1], sizeof(TextCell) * TextColumns * (TextRows - 1));
  for (auto& cell : TextScreen[TextRows - 1]) cell = {' ', TextColour};
}

void NewLine() {
  TextCursorColumn = 1;
  if (++TextCursorRow > TextRows) {
    ScrollUp();
    TextCursorRow = TextRows;
  }
  FrameChanged = true;
}

void PutChar(uint8_t c) {
  switch (c) {
    case 13:
      TextCursorColumn = 1;
      break;
    case 10:
      if (++TextCursorRow > TextRows) {
        ScrollUp();
        TextCursorRow = TextRows;
      }
      break;
    case 8:
      if (TextCursorColumn > 1) --TextCursorColumn;
      break;
    case 7:
      break;  // the bell is not sounded
    default:
      TextScreen[TextCursorRow - 1][TextCursorColumn - 1] = {c, TextColour};
      if (++TextCursorColumn > TextColumns) NewLine();
      break;
  }
  FrameChanged = true;
}

// Moves the cursor one cell back, to the end of the row above at column 1.
void CursorBack() {
  if (TextCursorColumn > 1) {
    --TextCursorColumn;
  } else if (TextCursorRow > 1) {
    --TextCursorRow;
    TextCursorColumn = TextColumns;
  }
  FrameChanged = true;
}

void EraseLastTyped() {
  if (Console.LineLength == 0) return;
  --Console.LineLength;
  CursorBack();
  TextScreen[TextCursorRow - 1][TextCursorColumn - 1] = {' ', TextColour};
}

void Type(char c) {
  if (Console.LineLength >= LineInputLimit) return;
  Console.Line[Console.LineLength++] = c;
  PutChar(static_cast<uint8_t>(c));
}

// Reads one line from the keyboard into Console.Line, echoing and editing it.
void ReadOneLine() {
  CheckBreak();
  Console.LineLength = 0;
  for (;;) {
    uint8_t code = NextKeyCode();
    switch (code) {
      case 0:
        NextKeyCode();  // the scan code of a key without a character
        break;
      case 13:
        std::memcpy(Console.Previous, Console.Line, static_cast<std::size_t>(Console.LineLength));
        Console.PreviousLength = Console.LineLength;
        NewLine();
        return;
      case 8:
      case 19:  // Ctrl-S
        EraseLastTyped();
        break;
      case 27:
      case 1:  // Ctrl-A
        while (Console.LineLength > 0) EraseLastTyped();
        break;
      case 4:  // Ctrl-D: one character of the previous line
        if (Console.LineLength < Console.PreviousLength) Type(Console.Previous[Console.LineLength]);
        break;
      case 6:  // Ctrl-F: the rest of the previous line
        while (Console.LineLength < Console.PreviousLength && Console.LineLength < LineInputLimit)
          Type(Console.Previous[Console.LineLength]);
        break;
      default:
        if (code >= 32 && code != 127) Type(static_cast<char>(code));
        break;
    }
  }
}

// Typed lines as a byte source for the number rule: each line ends in CR LF,
// and a new line is read whenever the number rule wants more.
struct LineSource {
  int Position = 0;
  int Length = -1;  // no line read yet
  uint8_t Bytes[LineInputLimit + 2];

  int Peek() {
    if (Length < 0 || Position == Length) {
      ReadOneLine();
      std::memcpy(Bytes, Console.Line, static_cast<std::size_t>(Console.LineLength));
      Bytes[Console.LineLength] = 13;
      Bytes[Console.LineLength + 1] = 10;
      Length = Console.LineLength + 2;
      Position = 0;
    }
    return Bytes[Position];
  }
  void Take() { ++Position; }
};
}  // namespace

void ResetTextScreen() {
  for (auto& row : TextScreen)
    for (auto& cell : row) cell = {' ', 0x07};
  TextCursorColumn = 1;
  TextCursorRow = 1;
  TextColour = 0x07;
  Console = {};
  FrameChanged = true;
}

void CheckBreak() {
  if (!BreakPending) return;
  DropWaitingKeys();
  PutChar('^');
  PutChar('C');
  NewLine();
  WriteStandardOutput("^C\r\n", 4);
  EndProgram(255);
}

void ShowStopMessage(std::string_view message, std::string_view cause) {
  if (GraphActive) {  // as RestoreCrtMode, but a break is no longer acted on
    GraphActive = false;
    BackendLeaveGraphics();
    for (auto& row : TextScreen)
      for (auto& cell : row) cell = {' ', TextColour};
    TextCursorColumn = TextCursorRow = 1;
  }
  for (char c : message) PutChar(static_cast<uint8_t>(c));
  for (char c : cause) c == '\n' ? NewLine() : PutChar(static_cast<uint8_t>(c));
  // Keys typed before the stop are not the answer to it, and the answer is
  // no key for what follows (the start's notes go on to the banner).
  DropWaitingKeys();
  while (!KeysWaiting() && !BreakPending) BackendWait(-1);
  DropWaitingKeys();
}

void ClearScreen() {
  CheckBreak();
  for (auto& row : TextScreen)
    for (auto& cell : row) cell = {' ', TextColour};
  TextCursorColumn = 1;
  TextCursorRow = 1;
  FrameChanged = true;
}

void CursorToColumn(int column, int row) {
  if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
  TextCursorColumn = column;
  TextCursorRow = row;
  FrameChanged = true;
}

int CurrentRow() {
  return TextCursorRow;
}

void SetTextColour(int colour) {
  TextColour = static_cast<uint8_t>((TextColour & 0xF0) | (colour & 0x0F));
}

void WriteText(std::string_view text) {
  CheckBreak();
  for (unsigned char c : text) PutChar(c);
}

void WriteText(char c) {
  WriteText(std::string_view(&c, 1));
}

void WriteText(long value) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%ld", value);
  WriteText(std::string_view(digits, static_cast<std::size_t>(n)));
}

void WriteLine(std::string_view text) {
  WriteText(text);
  NewLine();
}

void WriteLine(long value) {
  WriteText(value);
  NewLine();
}

void WriteLine() {
  WriteLine(std::string_view());
}

int ReadLineText(char* out, int limit) {
  ReadOneLine();
  int n = Console.LineLength < limit ? Console.LineLength : limit;
  std::memcpy(out, Console.Line, static_cast<std::size_t>(n));
  return n;
}

int16_t ReadLineInteger() {
  LineSource source;
  int16_t value = 0;
  if (!ReadNumber(source, value)) {
    // The word that failed ends where the reading stopped, within its line.
    int start = source.Position;
    while (start > 0 && source.Position - start < NumeralRunLimit && source.Bytes[start - 1] > 32)
      --start;
    NoteNotANumber({}, source.Bytes + start, source.Position - start);
    RunError(106, StopSite::TypedNumber);
  }
  return value;  // the rest of the line is dropped with the source
}

void ReadLineDrop() {
  ReadOneLine();
}

bool KeyAvailable() {
  BackendPoll();
  return KeysWaiting();
}

uint8_t NextKeyCode() {
  CheckBreak();
  while (!KeysWaiting()) {
    DropWaitingPointerEvents();  // the pointer does nothing on the text screens
    WaitForInput();
    CheckBreak();
  }
  return PopKeyCode();
}

void ToneOn(int hertz) {
  BackendToneOn(hertz);
}

void ToneOff() {
  BackendToneOff();
}

void WaitMs(int milliseconds) {
  long end = BackendNowMs() + milliseconds;
  for (long now = BackendNowMs(); now < end; now = BackendNowMs()) {
    BackendWait(end - now);
    CheckBreak();
  }
  if (milliseconds <= 0) BackendWait(0);
}

void SeedRandomFromClock() {
  Console.Random = BackendClockSeed() | 1;
}

// xorshift64*: plenty for a title colour.
int RandomBelow(int n) {
  if (n <= 0) return 0;
  Console.Random ^= Console.Random >> 12;
  Console.Random ^= Console.Random << 25;
  Console.Random ^= Console.Random >> 27;
  uint64_t r = Console.Random * 2685821657736338717ULL;
  return static_cast<int>((r >> 33) % static_cast<uint64_t>(n));
}
