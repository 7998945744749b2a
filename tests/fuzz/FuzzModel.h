// Plain models of the number rule and of line editing, written apart from
// the editor's own code, against which the fuzz targets check it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The outcome of reading one number: valid or not, its value, and how many
// bytes of the source it consumed.
struct NumberOutcome {
  bool Valid = false;
  int16_t Value = 0;
  std::size_t Consumed = 0;
  bool SkippedToEnd = false;
};

// One run as a numeral: [+|-] (digits | "$" hex digits); decimal within the
// signed 32-bit range, hexadecimal within 32 bits; the low 16 bits kept.
inline bool ModelNumeral(const uint8_t* run, std::size_t length, int16_t& value) {
  std::size_t i = 0;
  int sign = 1;
  if (i < length && (run[i] == '+' || run[i] == '-')) sign = run[i++] == '-' ? -1 : 1;
  bool hex = i < length && run[i] == '$';
  if (hex) ++i;
  if (i == length) return false;
  // Leading zeros change nothing, so only the significant digits are counted.
  unsigned long long magnitude = 0;
  std::size_t significant = 0;
  for (; i < length; ++i) {
    uint8_t c = run[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    if (magnitude == 0 && digit == 0) continue;
    if (++significant > 10) return false;  // beyond 32 bits in either base
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(digit);
  }
  if (hex && magnitude > 0xFFFFFFFFull) return false;
  if (!hex && sign > 0 && magnitude > 2147483647ull) return false;
  if (!hex && sign < 0 && magnitude > 2147483648ull) return false;
  unsigned long long low = (sign < 0 ? (0 - magnitude) : magnitude) & 0xFFFFull;
  value = static_cast<int16_t>(low >= 0x8000 ? static_cast<long>(low) - 0x10000
                                             : static_cast<long>(low));
  return true;
}

// Reading a number from bytes whose end is the end of the source: blanks and
// control bytes skipped (not 26), 0 at a 26 or the end, else one run of at
// most 32 bytes above 32. SkippedToEnd tells that no byte but blanks came.
inline NumberOutcome ModelReadNumber(const uint8_t* bytes, std::size_t size) {
  NumberOutcome out;
  std::size_t i = 0;
  while (i < size && bytes[i] != 26 && bytes[i] <= 32) ++i;
  if (i == size || bytes[i] == 26) {
    out.SkippedToEnd = i == size;
    out.Valid = true;
    out.Consumed = i;
    return out;
  }
  std::size_t start = i;
  while (i < size && i - start < 32 && bytes[i] > 32) ++i;
  out.Valid = ModelNumeral(bytes + start, i - start, out.Value);
  out.Consumed = i;
  return out;
}

// Line editing over a stream of key codes: printable codes are typed (at
// most 126), Backspace and Ctrl-S erase one, Esc and Ctrl-A all, Ctrl-D and
// Ctrl-F retype one or all of the rest of the previous line, a 0 drops the
// scan code after it, Enter ends the line. Returns false when the keys run
// out before Enter.
struct LineModel {
  std::string Previous;
  bool ReadLine(const std::vector<int>& keys, std::size_t& next, std::string& line) {
    line.clear();
    while (next < keys.size()) {
      int code = keys[next++];
      switch (code) {
        case 0:
          if (next == keys.size()) return false;
          ++next;
          break;
        case 13:
          Previous = line;
          return true;
        case 8:
        case 19:
          if (!line.empty()) line.pop_back();
          break;
        case 27:
        case 1:
          line.clear();
          break;
        case 4:
          if (line.size() < Previous.size() && line.size() < 126) line += Previous[line.size()];
          break;
        case 6:
          while (line.size() < Previous.size() && line.size() < 126) line += Previous[line.size()];
          break;
        default:
          if (code >= 32 && code != 127 && line.size() < 126) line += static_cast<char>(code);
          break;
      }
    }
    return false;
  }
};
