#include "map/Rescue.h"

#include <cstring>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/Recovery.h"
#include "platform/Files.h"
#include "runtime/Process.h"

namespace {
constexpr char Suffix[] = ".rescue";
char RescueName[80 + sizeof Suffix];
uint8_t RescueBytes[MapFileMaxSize];

void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

// The end hook; it runs from signal handlers too, so it only formats into
// buffers of its own and writes through plain system calls.
void WriteRescue() {
  const MapGrid* grid = &Map;
  int16_t minScore = MinScore;
  bool edited;
  MapBeforeLoad before;
  if (LoadUnderWay(before)) {  // a half-read map is not the designer's
    grid = before.Grid;
    minScore = before.MinScore;
    edited = before.Edited;
  } else {
    edited = MapEdited();
  }
  if (!edited) {
    DropRecoveryCopy();
    return;
  }

  std::string_view name = MapInFileName();
  if (name.empty()) name = "stdin";
  std::size_t length = name.size() < 80 ? name.size() : 80;
  std::memcpy(RescueName, name.data(), length);
  std::memcpy(RescueName + length, Suffix, sizeof Suffix);

  // The depth for the game's bots is asked at every save and never read
  // back, so the copy carries 0.
  int size = FormatMapGrid(*grid, minScore, 0, RescueBytes);
  const char* why = FileWriteCopy(RescueName, RescueBytes, size);
  if (!why) {
    Say("vurnmap: unsaved edits kept in ");
    Say(RescueName);
    Say("\n");
    DropRecoveryCopy();
    return;
  }
  // A folder that cannot take the copy (removed, read-only, full): the
  // state folder takes it instead; failing that, the recovery copy stays.
  const char* kept = KeepRescueInStateFolder(RescueName, RescueBytes, size);
  Say("vurnmap: unsaved edits could not be kept in ");
  Say(RescueName);
  Say(": ");
  Say(why);
  if (kept) {
    Say("; kept in ");
    Say(kept);
    DropRecoveryCopy();
  }
  Say("\n");
}
}  // namespace

void KeepUnsavedEditsAtEnd() {
  ResetMapFile();
  NoteMapInFile();
  AtProgramEnd(WriteRescue);
}
