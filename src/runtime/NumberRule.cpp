/*
 * Turns a run of bytes into a 16-bit number in one pass, checking the range digit by digit, and
 * words the message for a run that fails. Outputs are written only on success.
 */
#include "runtime/NumberRule.h"

#include "runtime/RunError.h"

namespace {
int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

bool ParseNumeral(const uint8_t* run, int length, int16_t& value, int64_t* exact) {
  int i = 0;
  bool negative = false;
  if (i < length && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
  if (i == length) return false;
  int64_t magnitude = 0;
  if (run[i] == '$') {
    if (++i == length) return false;
    for (; i < length; ++i) {
      int d = HexDigit(run[i]);
      if (d < 0) return false;
      magnitude = magnitude * 16 + d;
      // Checked at each digit, so a long run stops here before the 64-bit magnitude can overflow.
      if (magnitude > 0xFFFFFFFFLL) return false;
    }
  } else {
    for (; i < length; ++i) {
      if (run[i] < '0' || run[i] > '9') return false;
      magnitude = magnitude * 10 + (run[i] - '0');
      // Lets 2147483648 through for now, since -2147483648 is valid; the check after the loop
      // refuses it without a minus.
      if (magnitude > 2147483648LL) return false;
    }
    if (!negative && magnitude > 2147483647LL) return false;
  }
  // Keeps the low 16 bits; negation in 64 bits then truncation matches the
  // two's-complement wrap of a 32-bit value.
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (exact) *exact = signedValue;
  // 65535 gives -1, and -$10 gives 0xFFF0, which is -16.
  value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(signedValue) & 0xFFFF));
  return true;
}

void NoteNotANumber(std::string_view subject, const uint8_t* run, int length) {
  static const char Hex[] = "0123456789ABCDEF";
  // The worst case is 32 bytes at four characters each, the opening quote and the 17 of Tail: 146
  // of 152.
  char text[4 * NumeralRunLimit + 24];
  int n = 0;
  text[n++] = '"';
  for (int i = 0; i < length && i < NumeralRunLimit; ++i) {
    uint8_t c = run[i];
    if (c > 32 && c < 127 && c != '"' && c != '\\') {
      text[n++] = static_cast<char>(c);
    } else {
      text[n++] = '\\';
      text[n++] = 'x';
      text[n++] = Hex[c >> 4];
      text[n++] = Hex[c & 15];
    }
  }
  static const char Tail[] = "\" is not a number";
  for (const char* p = Tail; *p; ++p) text[n++] = *p;
  NoteStopCause(subject, std::string_view(text, static_cast<std::size_t>(n)));
}
