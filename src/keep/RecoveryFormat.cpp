/*
 * Writes the text lines at the head of a recovery copy and reads them back, refusing a copy whose
 * lines differ from the expected form. The writer escapes the path so that it stays on one line;
 * the reader takes the lines in the same order and undoes the escapes. The map bytes are not
 * copied or checked: the result points into the caller's buffer, which must stay unchanged while
 * the result is in use.
 */
#include "keep/RecoveryFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/BoundedText.h"

namespace {
constexpr char Heading[] = "VURN map maker recovery copy\n";

// The lines of a copy keep a name whole: '%', CR and LF as %25, %0D, %0A.
bool KeptInLine(unsigned char c) {
  return c != '%' && c != '\n' && c != '\r';
}

// Only uppercase letters count, so "%0a" makes Unescape fail where "%0A" gives 0 * 16 + 10, a line
// feed.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const char* s, std::size_t n, char (&out)[PATH_MAX]) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '%') {
      // Both digits must lie within the n bytes, since the text is a slice of the copy with no
      // terminator of its own.
      if (i + 2 >= n) return false;
      int high = HexValue(s[i + 1]), low = HexValue(s[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // An escaped "%00" would cut the name short for every later string call, so it is refused like
    // a name that leaves no room for the terminator.
    if (c == '\0' || length + 1 >= PATH_MAX) return false;
    out[length++] = c;
  }
  out[length] = '\0';
  return length > 0;
}
}  // namespace

std::size_t FormatRecoveryHead(const RunIdentity& run, const char* rescue, char* out,
                               std::size_t limit) {
  BoundedText head{out, limit};
  head.Add(Heading);
  head.Add("process ");
  head.Number(static_cast<unsigned long long>(run.Pid));
  head.Add(" ");
  head.Number(run.Start);
  head.Add(" ");
  // The "-" keeps a third word on the line, which the parser requires and turns back into an empty
  // Boot.
  head.Add(run.Boot[0] ? run.Boot : "-");
  head.Add("\nrescue ");
  head.AddEscaped(rescue, KeptInLine, "%");
  head.Add("\n\n");
  return head.Length;
}

bool ParseRecoveryCopy(const uint8_t* bytes, long size, RecoveryCopyRead& copy) {
  const char* text = reinterpret_cast<const char*>(bytes);
  long headingLength = static_cast<long>(sizeof Heading - 1);
  if (size < headingLength || std::memcmp(text, Heading, sizeof Heading - 1) != 0) return false;
  long at = headingLength;
  auto line = [&](const char*& start, long& length) {
    // Each call moves `at` past the newline it found, so `at` never exceeds size, and at the very
    // end memchr searches zero bytes and the call fails.
    start = text + at;
    const void* end = std::memchr(start, '\n', static_cast<std::size_t>(size - at));
    if (!end) return false;
    length = static_cast<const char*>(end) - start;
    at += length + 1;
    return true;
  };
  const char* s;
  long n;
  if (!line(s, n) || n < 9 || std::strncmp(s, "process ", 8) != 0) return false;
  char process[160];
  if (n >= static_cast<long>(sizeof process)) return false;
  std::memcpy(process, s, static_cast<std::size_t>(n));
  // strtol and strtoull skip newlines as white space; without this terminator, a line lacking a
  // number could take one from the next line.
  process[n] = '\0';
  // "process PID START BOOT", read without scanf, whose floating-point
  // reader the page would carry for nothing; a longer BOOT is cut, as %63s does.
  char* end;
  copy.Run.Pid = std::strtol(process + 8, &end, 10);
  if (end == process + 8) return false;
  const char* from = end;
  copy.Run.Start = std::strtoull(from, &end, 10);
  if (end == from) return false;
  const char* word = end + std::strspn(end, " \t\v\f\r");
  std::size_t length = std::strcspn(word, " \t\v\f\r");
  if (length == 0) return false;
  char boot[64];
  if (length >= sizeof boot) length = sizeof boot - 1;
  std::memcpy(boot, word, length);
  boot[length] = '\0';
  std::snprintf(copy.Run.Boot, sizeof copy.Run.Boot, "%s", std::strcmp(boot, "-") == 0 ? "" : boot);
  if (!line(s, n) || n < 8 || std::strncmp(s, "rescue ", 7) != 0) return false;
  if (!Unescape(s + 7, static_cast<std::size_t>(n - 7), copy.Rescue)) return false;
  if (!line(s, n) || n != 0) return false;
  copy.Map = bytes + at;
  copy.MapSize = size - at;
  // A relative name is refused, since the run that reads the copy may have another working folder.
  return copy.Rescue[0] == '/';
}
