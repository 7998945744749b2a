// The end of every program of the package on a command line it cannot take.
#pragma once
#include <string_view>

constexpr int UsageError = 2;  // the exit code of a wrong command line

// Writes "PROGRAM: TEXT; try 'PROGRAM --help'" as one line on standard
// error and ends the process with UsageError.
[[noreturn]] void EndOnWrongCommandLine(std::string_view program, std::string_view text);
