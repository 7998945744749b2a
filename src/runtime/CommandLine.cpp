/*
 * Ends a program with a usage message; the views need no NUL, as each prints by its length.
 */
#include "runtime/CommandLine.h"

#include <cstdio>
#include <cstdlib>

void EndOnWrongCommandLine(std::string_view program, std::string_view text) {
  int p = static_cast<int>(program.size()), t = static_cast<int>(text.size());
  std::fprintf(stderr, "%.*s: %.*s; try '%.*s --help'\n", p, program.data(), t, text.data(), p,
               program.data());
  std::exit(UsageError);
}
