/*
 * Copies a name piece by piece, a piece being one byte or a four-character escape, and stops
 * before the first that would leave no room for the NUL.
 */
#include "runtime/NameText.h"

std::size_t AppendShownName(char* out, std::size_t limit, std::size_t length,
                            std::string_view name) {
  static const char Hex[] = "0123456789ABCDEF";
  if (limit == 0) return length;
  for (unsigned char c : name) {
    char shown[4] = {static_cast<char>(c)};
    std::size_t n = 1;
    if (c < 32 || c == 127) {
      shown[0] = '\\';
      shown[1] = 'x';
      shown[2] = Hex[c >> 4];
      shown[3] = Hex[c & 15];
      n = 4;
    }
    if (length + n >= limit) break;
    for (std::size_t i = 0; i < n; ++i) out[length++] = shown[i];
  }
  out[length] = '\0';
  return length;
}

std::string NameForText(std::string_view name) {
  // Every byte may become four, and the NUL needs one.
  std::string out(name.size() * 4 + 1, '\0');
  out.resize(AppendShownName(out.data(), out.size(), 0, name));
  return out;
}
