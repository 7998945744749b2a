// Text put together in a buffer of the caller's, NUL-terminated and cut
// where it does not fit, without the formatted-output functions or the
// heap: names and messages are also made in signal handlers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct BoundedText {
  char* Out;
  std::size_t Limit;  // bytes of Out, the NUL included
  std::size_t Length = 0;
  bool Whole = true;  // false once something did not fit

  // Starts `out` as an empty text, or goes on after its first `length`
  // bytes.
  BoundedText(char* out, std::size_t limit, std::size_t length = 0)
      : Out(out), Limit(limit), Length(length) {
    if (Length < Limit) Out[Length] = '\0';
  }

  void Add(const char* s, std::size_t n);
  void Add(std::string_view s) { Add(s.data(), s.size()); }
  void Add(const char* s);
  void Add(char c) { Add(&c, 1); }
  void Number(unsigned long long value);
  void SignedNumber(long long value);
  // Each byte of `bytes` for which `shown` is false as `lead` and two
  // upper-case hexadecimal digits (\x1B, or %0A with lead "%"), each byte
  // whole or, from the first that does not fit, nothing.
  void AddEscaped(std::string_view bytes, bool (*shown)(unsigned char),
                  std::string_view lead = "\\x");
  // A name as a line of text shows it: control bytes as \xNN, so that no
  // name breaks a line of a notice.
  void AddName(std::string_view name);
  std::string_view View() const { return {Out, Length}; }
};

// A byte a terminal shows as it is: neither a control code nor DEL.
bool PrintableByte(unsigned char c);

// `bytes` with each byte for which `shown` is false as \xNN.
std::string EscapedText(std::string_view bytes, bool (*shown)(unsigned char) = PrintableByte);
