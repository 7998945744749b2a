// Text console (80 x 25 coloured cells), keyboard, speaker, delay and
// random numbers. Every call checks for a pending break first where the
// console would: at each key read, line read and console write.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/Colours.h"

constexpr int TextColumns = 80;
constexpr int TextRows = 25;
constexpr int LineInputLimit = 126;  // characters one typed line can hold

// PC scan codes of the cursor keys, which follow their 0 code. They are
// also the codes of "H", "K", "M" and "P", which therefore move the cursor.
constexpr uint8_t ScanUp = 72;     // "H"
constexpr uint8_t ScanLeft = 75;   // "K"
constexpr uint8_t ScanRight = 77;  // "M"
constexpr uint8_t ScanDown = 80;   // "P"

struct TextCell {
  uint8_t Char;
  uint8_t Colour;  // foreground in the low nibble, background in the high
};
extern TextCell TextScreen[TextRows][TextColumns];
extern int TextCursorColumn;  // 1..80
extern int TextCursorRow;     // 1..25
extern uint8_t TextColour;    // attribute used for later text

void ClearScreen();
void CursorToColumn(int column, int row);
int CurrentRow();
void SetTextColour(int colour);
void WriteText(std::string_view text);
void WriteText(char c);
void WriteText(long value);
void WriteLine(std::string_view text);
void WriteLine(long value);
void WriteLine();

// ReadLine in its three uses. The text form stores up to `limit` characters
// of the typed line into `out` (not NUL-terminated) and returns the count.
int ReadLineText(char* out, int limit);
int16_t ReadLineInteger();  // the map file's number rule; 106 on no numeral
void ReadLineDrop();

bool KeyAvailable();
uint8_t NextKeyCode();

void ToneOn(int hertz);
void ToneOff();
void WaitMs(int milliseconds);
void SeedRandomFromClock();
int RandomBelow(int n);

// The console, the line input and the random generator as at start.
void ResetTextScreen();

// A stop's message and cause line written on the text screen at the cursor,
// as the system's own output showed there (graphics mode is left first),
// then a wait for a key or a break, which is not acted on: the stop ends
// the program with its own number. The answering key is dropped.
void ShowStopMessage(std::string_view message, std::string_view cause);

// A break noticed now ends the program: waiting keys dropped, "^C" and a
// line end on the console and standard output, exit code 255.
void CheckBreak();
