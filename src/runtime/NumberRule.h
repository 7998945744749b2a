// The one rule by which numbers are read, from a map file and from a typed
// line alike. A source offers Peek() (the next byte, or EndOfSource) and
// Take() (consume it).
#pragma once
#include <cstdint>
#include <string_view>

constexpr int EndOfSource = -1;
constexpr int NumeralRunLimit = 32;  // bytes of a run that are looked at

// Parses one run of bytes as a numeral: optional sign, then decimal digits
// or "$" and hexadecimal digits. A decimal value must lie in the signed
// 32-bit range, a hexadecimal one fit in 32 bits. On success stores the low
// 16 bits as a signed number, and in `exact` (when given) the value written,
// before those bits were taken (65537 for "65537", -16 for "-$10").
bool ParseNumeral(const uint8_t* run, int length, int16_t& value, int64_t* exact = nullptr);

// Notes the cause of a stop for a run that is no numeral, for its line on
// standard error: `"12o" is not a number`, after "subject: " if one is given.
// Bytes that a terminal would not show as they are appear as \xNN.
void NoteNotANumber(std::string_view subject, const uint8_t* run, int length);

// Reads a number: skips bytes of code 32 or less (but not 26), yields 0 at a
// 26 or the end, else parses the run of bytes above 32 (at most 32 of them;
// the byte that ends the run stays unread). Returns false for no numeral.
// `exact` as for ParseNumeral.
template <class Source>
bool ReadNumber(Source& source, int16_t& value, int64_t* exact = nullptr) {
  int b;
  while ((b = source.Peek()) != EndOfSource && b != 26 && b <= 32) source.Take();
  if (b == EndOfSource || b == 26) {
    value = 0;
    if (exact) *exact = 0;
    return true;
  }
  uint8_t run[NumeralRunLimit];
  int length = 0;
  while (length < NumeralRunLimit && (b = source.Peek()) != EndOfSource && b > 32) {
    run[length++] = static_cast<uint8_t>(b);
    source.Take();
  }
  return ParseNumeral(run, length, value, exact);
}
