// How the map file is read, byte by byte, from any source that offers
// Peek() (the next byte, or EndOfSource) and Take(): the file for LoadMap,
// a buffer for the tools that read maps without the editor.
#pragma once
#include <cstdint>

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

// A map as read, before it takes the place of the one in memory: a read
// that stops part way leaves Map, MinScore and the cursor as they were.
struct MapRead {
  MapGrid Grid;
  int16_t MinScore;
  int64_t ExactScore;  // the value the first number was written as
  bool StartFound;
  int16_t StartX, StartY;  // the last start cell read
  // The second number is not the editor's: it is only looked at, so that
  // a rescue copy can keep it.
  int16_t WaveDepth;
};

// The first number into MinScore, the rest of its line skipped, then 40 rows
// of 64 cell bytes with the two bytes after each dropped. False when the
// first number is no numeral.
template <class Source>
bool ReadMapFrom(Source& source, MapRead& read) {
  if (!ReadNumber(source, read.MinScore, &read.ExactScore)) return false;
  LineRest<Source> rest{source, {}, 0};
  SkipMapLine(rest);
  read.WaveDepth = rest.Number();
  read.StartFound = false;
  for (int16_t y = 0; y < MapHeight; ++y) {
    for (int16_t x = 0; x < MapWidth; ++x) {
      CellCode code = ReadMapByte(source);
      read.Grid[y][x] = code;
      if (code == CodeStart) {
        read.StartFound = true;
        read.StartX = x;
        read.StartY = y;
      }
    }
    ReadMapByte(source);
    ReadMapByte(source);
  }
  return true;
}

// A completed read becomes the map: Map, MinScore, and the cursor on the
// last start cell read (where it was, with none).
void PublishMapRead(const MapRead& read);
