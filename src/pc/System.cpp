/*
 * Holds the desktop-mode flag and fits a title into a fixed buffer, copying whole sequences and
 * replacing other bytes.
 */
#include "pc/System.h"

bool DesktopMode = false;

std::size_t TitleAsShown(std::string_view title, char* out, std::size_t size) {
  std::size_t n = 0;
  // Leaves room for the longest sequence, four bytes, plus the NUL, so no character is cut.
  for (std::size_t i = 0; i < title.size() && n + 5 < size;) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(title[k]); };
    unsigned char c = byte(i);
    std::size_t length = c < 0x80             ? 1
                         : (c & 0xE0) == 0xC0 ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 0;
    bool whole = length > 0 && i + length <= title.size();
    for (std::size_t k = 1; whole && k < length; ++k) whole = (byte(i + k) & 0xC0) == 0x80;
    if (!whole || c < 0x20 || c == 0x7F) {
      out[n++] = '?';
      // Skips one byte only, so what follows is examined afresh: C3 41 gives "?A".
      ++i;
      continue;
    }
    for (std::size_t k = 0; k < length; ++k) out[n++] = title[i++];
  }
  out[n] = '\0';
  return n;
}
