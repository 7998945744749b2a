// The run-time error stop: "Runtime error NNN at SSSS:OOOO." and CR LF on
// standard output, then the end of the program with the error number.
#pragma once
#include <cstdint>

// Where a failed test sits: a number for each source file, and its line.
enum CodeSegment : uint16_t {
  SegMapFile = 0x1A2C,
  SegEditor = 0x1B40,
  SegDialogs = 0x1C5E,
  SegBanner = 0x1D70,
  SegConsole = 0x1E82,
};

[[noreturn]] void RunError(int number, uint16_t segment, uint16_t offset);

// Stops through RunError when the last file or console step failed.
void CheckIo(uint16_t segment, uint16_t offset);
