// The page formats with the C library's integer-only printf: the program
// prints no floating-point number, and the full formatter would bring the
// C library's 128-bit floating-point arithmetic into every first visit.
#include <cstdarg>
#include <cstddef>

extern "C" {
int vsniprintf(char* s, std::size_t n, const char* format, va_list ap);

int snprintf(char* s, std::size_t n, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int result = vsniprintf(s, n, format, ap);
  va_end(ap);
  return result;
}
}
