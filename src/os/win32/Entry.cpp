// SPDX-License-Identifier: MIT
#include "Entry.h"

#include <fcntl.h>
#include <stdlib.h>

#include <vector>

#include "Wide.h"

int RunProgramMain(int argc, wchar_t** argv, const char* extra) {
  // Binary everywhere: a text-mode write would turn each LF into CR LF.
  _fmode = _O_BINARY;
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  // Static, as the program may keep pointers from argv for its whole run.
  static std::vector<std::vector<char>> texts;
  static std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // One UTF-16 unit needs at most three bytes of UTF-8. An argument that does not convert
    // becomes an empty string, so the later ones keep their places.
    std::vector<char> text(WideNameRoom * 3);
    if (!ToUtf8(argv[i], text.data(), text.size())) text[0] = '\0';
    texts.push_back(std::move(text));
  }
  for (auto& t : texts) args.push_back(t.data());
  if (extra && !args.empty()) args.insert(args.begin() + 1, const_cast<char*>(extra));
  args.push_back(nullptr);
  // The closing null is in args but not in the count.
  return VurnProgramMain(static_cast<int>(args.size() - 1), args.data());
}
