/*
 * Turns a run of bytes into a 16-bit number, or words the cause when it is none. The magnitude is
 * gathered without its sign and refused once past its range, so the 64-bit sum cannot overflow. On
 * failure the caller's results stay untouched.
 */
#include "runtime/NumberRule.h"

#include "runtime/BoundedText.h"
#include "runtime/RunError.h"

namespace {
int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Bytes of a run shown as they are between its quotes.
bool ShownInQuotes(unsigned char c) {
  // Quotes and backslashes are escaped too, so that neither can pass for the closing quote or an
  // escape.
  return c > 32 && c < 127 && c != '"' && c != '\\';
}
}  // namespace

bool ParseNumeral(const uint8_t* run, int length, int16_t& value, int64_t* exact) {
  int i = 0;
  bool negative = false;
  if (i < length && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
  // An empty run or a lone sign ends here, before run[i] is read.
  if (i == length) return false;
  int64_t magnitude = 0;
  if (run[i] == '$') {
    if (++i == length) return false;
    for (; i < length; ++i) {
      int d = HexDigit(run[i]);
      if (d < 0) return false;
      magnitude = magnitude * 16 + d;
      if (magnitude > 0xFFFFFFFFLL) return false;
    }
  } else {
    for (; i < length; ++i) {
      if (run[i] < '0' || run[i] > '9') return false;
      magnitude = magnitude * 10 + (run[i] - '0');
      // Lets 2147483648 through for the negative case; without a minus it is refused below.
      if (magnitude > 2147483648LL) return false;
    }
    if (!negative && magnitude > 2147483647LL) return false;
  }
  // Keeps the low 16 bits; negation in 64 bits then truncation matches the
  // two's-complement wrap of a 32-bit value.
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (exact) *exact = signedValue;
  // "$FFFF" gives -1 here and 65535 in exact.
  value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(signedValue) & 0xFFFF));
  return true;
}

void NoteNotANumber(std::string_view subject, const uint8_t* run, int length) {
  // Four bytes for each byte looked at; the 24 cover the quotes, the words and the NUL.
  char buffer[4 * NumeralRunLimit + 24];
  BoundedText text{buffer, sizeof buffer};
  text.Add('"');
  std::size_t shown = static_cast<std::size_t>(length < NumeralRunLimit ? length : NumeralRunLimit);
  text.AddEscaped({reinterpret_cast<const char*>(run), shown}, ShownInQuotes);
  text.Add("\" is not a number");
  NoteStopCause(subject, text.View());
}
