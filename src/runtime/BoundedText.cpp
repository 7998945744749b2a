/*
 * Every piece of text reaches the caller's buffer through the counted Add, the one place here that
 * moves Length and writes the NUL. Plain text is cut at the byte where room ends, an escaped byte
 * goes in whole or not at all, and either cut clears Whole.
 */
#include "runtime/BoundedText.h"

#include <cstring>

void BoundedText::Add(const char* s, std::size_t n) {
  if (Limit == 0) {
    Whole = Whole && n == 0;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // One byte stays free for the NUL: a Limit of 4 takes three characters.
    if (Length + 1 >= Limit) {
      Whole = false;
      break;
    }
    Out[Length++] = s[i];
  }
  Out[Length] = '\0';
}

void BoundedText::Add(const char* s) {
  Add(s, std::strlen(s));
}

void BoundedText::Number(unsigned long long value) {
  char digits[24];
  int n = 0;
  // Runs at least once, so that 0 gives "0"; digits come out lowest first.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  Add(text, static_cast<std::size_t>(n));
}

void BoundedText::SignedNumber(long long value) {
  if (value < 0) Add('-');
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  Number(value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                   : static_cast<unsigned long long>(value));
}

void BoundedText::AddEscaped(std::string_view bytes, bool (*shown)(unsigned char),
                             std::string_view lead) {
  static const char Hex[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    char piece[8] = {static_cast<char>(c)};
    std::size_t n = 1;
    if (!shown(c)) {
      // Leaves two of the eight bytes for the digits.
      n = lead.copy(piece, sizeof piece - 2);
      piece[n++] = Hex[c >> 4];
      piece[n++] = Hex[c & 15];
    }
    if (Length + n >= Limit) {
      Add(piece, 0);  // the end mark
      Whole = false;
      return;
    }
    Add(piece, n);
  }
}

void BoundedText::AddName(std::string_view name) {
  AddEscaped(name, PrintableByte);
}

bool PrintableByte(unsigned char c) {
  return c >= 32 && c != 127;
}

std::string EscapedText(std::string_view bytes, bool (*shown)(unsigned char)) {
  // Room for every byte as \xNN and the NUL, so nothing is cut.
  std::string out(4 * bytes.size() + 1, '\0');
  BoundedText text{out.data(), out.size()};
  text.AddEscaped(bytes, shown);
  out.resize(text.Length);
  return out;
}
