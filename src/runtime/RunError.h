// The run-time error stop: "Runtime error NNN at SSSS:OOOO." and CR LF on
// standard output, then the end of the program with the error number.
#pragma once
#include <cstdint>
#include <string_view>

// The error number that the last file step left: 0 on success, else one of
// the program's numbers (2, 3, 4, 5, 101, 106, 150, 152, 162). The caller
// tests it right after the step.
extern int IoError;

// Every place whose failed test stops the program. Each has a fixed code
// location (StopLocation), the same in every run and every build, so the
// printed message never depends on how the source is laid out.
enum class StopSite : uint8_t {
  MapOpen,       // LoadMap: opening the file
  MapRead,       // LoadMap: a read of the file
  MapNumber,     // LoadMap: the first number is no numeral
  MapClose,      // LoadMap: closing the file
  SaveCreate,    // WriteMapFile: creating the file
  SaveWrite,     // WriteMapFile: writing the bytes
  SaveCommit,    // WriteMapFile: flushing, renaming into place, closing
  TypedNumber,   // a typed answer to a number prompt is no numeral
  NewMapFolder,  // a new map at the start: the folder its file goes in is missing
  LevelFolder,   // the level folder is another user's
};

struct CodeLocation {
  uint16_t Segment;
  uint16_t Offset;
};
CodeLocation StopLocation(StopSite site);

// The cause of the stop that is about to come, in words: "subject: cause"
// (or the cause alone), e.g. "map.txt: No such file or directory". Noted
// where a failure is found; RunError writes it as one line on standard error
// after its message on standard output, and forgets it.
void NoteStopCause(std::string_view subject, std::string_view cause);
void ResetStopCause();  // no cause noted, as at start

[[noreturn]] void RunError(int number, StopSite site);

// Stops through RunError when the last file step failed.
void CheckIo(StopSite site);
