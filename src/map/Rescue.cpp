#include "map/Rescue.h"

#include <climits>
#include <cstring>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "platform/Files.h"
#include "runtime/Process.h"

namespace {
constexpr char Suffix[] = ".rescue";
char RescueName[PATH_MAX + sizeof Suffix];
uint8_t RescueBytes[MapFileMaxSize];
// The copy tried last, so that an end right after a load's rescue (a load
// that failed) neither tries nor says it again.
uint8_t WrittenBytes[MapFileMaxSize];
int WrittenSize = 0;
char WrittenName[sizeof RescueName];

void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

}  // namespace

// Also the end hook; it runs from signal handlers too, so it only formats
// into buffers of its own and writes through plain system calls.
void KeepUnsavedEdits() {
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
  if (!edited) return;

  std::string_view name = MapInFileName();
  if (name.empty()) name = "stdin";
  std::size_t length = name.size() < PATH_MAX ? name.size() : PATH_MAX;
  std::memcpy(RescueName, name.data(), length);
  std::memcpy(RescueName + length, Suffix, sizeof Suffix);

  // The depth for the game's bots as the map's file has it, so that the
  // copy differs from that file in the edited cells only.
  int size = FormatMapGrid(*grid, minScore, MapInFileWaveDepth(), RescueBytes);
  if (size == WrittenSize && std::memcmp(RescueBytes, WrittenBytes, size) == 0 &&
      std::strcmp(RescueName, WrittenName) == 0)
    return;
  const char* why = FileWriteCopy(RescueName, RescueBytes, size);
  // Noted once tried: a signal's end during the write still writes it.
  std::memcpy(WrittenBytes, RescueBytes, size);
  WrittenSize = size;
  std::memcpy(WrittenName, RescueName, sizeof RescueName);
  if (!why) {
    Say("vurnmap: unsaved edits kept in ");
    Say(RescueName);
    Say("\n");
  } else {
    Say("vurnmap: unsaved edits could not be kept in ");
    Say(RescueName);
    Say(": ");
    Say(why);
    Say("\n");
  }
}

void KeepUnsavedEditsAtEnd() {
  WrittenSize = 0;
  ResetMapFile();
  NoteMapInFile();
  AtProgramEnd(KeepUnsavedEdits);
}
