#include "runtime/RunError.h"

#include <cstdio>

#include "runtime/BoundedText.h"
#include "runtime/Process.h"

int IoError = 0;

namespace {
constexpr std::size_t CauseLimit = 512;
// The cause noted for the stop to come, as the line it writes.
struct CauseState {
  char Text[CauseLimit];
  std::size_t Length = 0;
};
CauseState Cause;
}  // namespace

void ResetStopCause() {
  Cause = {};
}

void NoteStopCause(std::string_view subject, std::string_view cause) {
  // The text cut to leave room for its line's end.
  BoundedText line{Cause.Text, CauseLimit};
  line.Add("vurnmap: ");
  if (!subject.empty()) {
    line.AddName(subject);
    line.Add(": ");
  }
  line.Add(cause);
  Cause.Length = line.Length;
  Cause.Text[Cause.Length++] = '\n';
}

CodeLocation StopLocation(StopSite site) {
  // Segments name the part of the program, offsets the test within it.
  switch (site) {
    case StopSite::MapOpen:
      return {0x1A2C, 0x0046};
    case StopSite::MapRead:
      return {0x1A2C, 0x0019};
    case StopSite::MapNumber:
      return {0x1A2C, 0x0048};
    case StopSite::MapClose:
      return {0x1A2C, 0x0058};
    case StopSite::SaveCreate:
      return {0x1A2C, 0x006D};
    case StopSite::SaveWrite:
      return {0x1A2C, 0x0072};
    case StopSite::SaveCommit:
      return {0x1A2C, 0x0075};
    case StopSite::TypedNumber:
      return {0x1E82, 0x00D9};
    case StopSite::NewMapFolder:
      return {0x1000, 0x00A4};
    case StopSite::LevelFolder:
      return {0x1000, 0x00B2};
  }
  return {0xFFFF, 0xFFFF};
}

void RunError(int number, StopSite site) {
  CodeLocation at = StopLocation(site);
  char message[48];
  int length = std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\r\n",
                             number, at.Segment, at.Offset);
  WriteStandardOutput(message, static_cast<std::size_t>(length));
  if (Cause.Length > 0) WriteStandardError(Cause.Text, Cause.Length);
  std::size_t causeLength = Cause.Length;
  Cause.Length = 0;
  // The edits are kept before a screen waits for its key, and the screen
  // says where they went.
  RunEndHooks();
  std::string_view said = EndLines();
  for (std::size_t i = 0; i < said.size() && causeLength < CauseLimit; ++i)
    Cause.Text[causeLength++] = said[i];
  ShowStopOnScreen({message, static_cast<std::size_t>(length)}, {Cause.Text, causeLength});
  EndProgram(number);
}

void CheckIo(StopSite site) {
  if (IoError != 0) RunError(IoError, site);
}
