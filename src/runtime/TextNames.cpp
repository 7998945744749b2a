/*
 * Copies a name byte by byte, escaping control bytes.
 */
#include "runtime/TextNames.h"

std::string NameForText(std::string_view name) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, as a negative char would pass for a control byte.
  for (unsigned char c : name) {
    if (c < 32 || c == 127) {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
