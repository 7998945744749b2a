// How the map file is read, byte by byte, from any source that offers
// Peek() (the next byte, or EndOfSource) and Take(): the file for LoadMap,
// a buffer for the tools that read maps without the editor.
#pragma once
#include "map/MapModel.h"
#include "runtime/NumberRule.h"

// One byte as the grid reads it: the end of the source yields 26, each time.
template <class Source>
CellCode ReadMapByte(Source& source) {
  int b = source.Peek();
  if (b == EndOfSource) return 26;
  source.Take();
  return static_cast<CellCode>(b);
}

// Up to and including the next CR, and an LF right behind it; a 26 or the
// end of the source stops the skip and stays unread.
template <class Source>
void SkipMapLine(Source& source) {
  for (;;) {
    int b = source.Peek();
    if (b == EndOfSource || b == 26) return;
    source.Take();
    if (b == 13) {
      if (source.Peek() == 10) source.Take();
      return;
    }
  }
}

// The bytes that a skip takes, as they pass: the start of the rest of the
// first line, where the second number stands.
template <class Source>
struct LineRest {
  static constexpr int Kept = 48;
  Source& From;
  uint8_t Bytes[Kept] = {};
  int Length = 0;

  int Peek() { return From.Peek(); }
  void Take() {
    int b = From.Peek();
    if (Length < Kept && b != EndOfSource) Bytes[Length++] = static_cast<uint8_t>(b);
    From.Take();
  }
  // The second number by the number rule; 0 when it is none.
  int16_t Number() const {
    struct Kept {
      const uint8_t* Bytes;
      int Length, Position = 0;
      int Peek() const { return Position < Length ? Bytes[Position] : EndOfSource; }
      void Take() { ++Position; }
    } kept{Bytes, Length};
    int16_t value = 0;
    return ReadNumber(kept, value) ? value : 0;
  }
};

// The first number into MinScore, the rest of its line skipped, then 40 rows
// of 64 cell bytes with the two bytes after each dropped; the cursor goes to
// the last start cell read. False when the first number is no numeral (the
// map is then left as it was). The second number is not the editor's: it is
// only looked at, for `waveDepth` when given.
template <class Source>
bool ReadMapFrom(Source& source, int16_t* waveDepth = nullptr) {
  int16_t score;
  if (!ReadNumber(source, score)) return false;
  MinScore = score;
  LineRest<Source> rest{source, {}, 0};
  SkipMapLine(rest);
  if (waveDepth) *waveDepth = rest.Number();
  for (int16_t y = 0; y < MapHeight; ++y) {
    for (int16_t x = 0; x < MapWidth; ++x) {
      CellCode code = ReadMapByte(source);
      Map[y][x] = code;
      if (code == BrushCodes[BrushStart]) {
        CursorX = x;
        CursorY = y;
      }
    }
    ReadMapByte(source);
    ReadMapByte(source);
  }
  return true;
}
