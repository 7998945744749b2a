/*
 * Prints the stop's message and ends the program with the error number: RunError(5, SegEditor, 18)
 * prints "Runtime error 005 at 1B40:0012." and exits with 5.
 */
#include "map/RunError.h"

#include <cstdio>

#include "platform/Files.h"
#include "platform/System.h"

void RunError(int number, uint16_t segment, uint16_t offset) {
  char message[48];
  int length = std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\r\n",
                             number, segment, offset);
  WriteStandardOutput(message, static_cast<std::size_t>(length));
  EndProgram(number);
}

void CheckIo(uint16_t segment, uint16_t offset) {
  if (IoError != 0) RunError(IoError, segment, offset);
}
