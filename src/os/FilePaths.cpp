#include "os/FilePaths.h"

#include <cstring>

void NameToPath(std::string_view name, char (&path)[SystemNameLimit + 1]) {
  std::size_t n = name.size() < SystemNameLimit ? name.size() : SystemNameLimit;
  std::memcpy(path, name.data(), n);
  path[n] = '\0';
}

void DirectoryOf(const char* path, char (&dir)[PATH_MAX]) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::strcpy(dir, ".");
  } else if (slash == path) {
    std::strcpy(dir, "/");
  } else {
    std::size_t n = static_cast<std::size_t>(slash - path);
    if (n >= PATH_MAX) n = PATH_MAX - 1;
    std::memcpy(dir, path, n);
    dir[n] = '\0';
  }
}

const char* BaseOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool AppendText(char (&out)[PATH_MAX], std::size_t& length, const char* text, std::size_t limit) {
  for (std::size_t i = 0; text[i] && i < limit; ++i) {
    if (length + 1 >= PATH_MAX) {
      out[length] = '\0';
      return false;
    }
    out[length++] = text[i];
  }
  out[length] = '\0';
  return true;
}

bool AppendNumber(char (&out)[PATH_MAX], std::size_t& length, long value) {
  char digits[24];
  int n = 0;
  unsigned long v =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 22);
  if (value < 0) digits[n++] = '-';
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = '\0';
  return AppendText(out, length, text);
}

const char* ReasonText(int err) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* text = strerrordesc_np(err);
  if (text) return text;
#else
  (void)err;
#endif
  return "the system refused";
}
