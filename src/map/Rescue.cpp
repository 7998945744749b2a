#include "map/Rescue.h"

#include <unistd.h>

#include <cstring>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "platform/Files.h"
#include "runtime/Process.h"

namespace {
constexpr char Suffix[] = ".rescue";
char RescueName[80 + sizeof Suffix];
uint8_t RescueBytes[MapFileMaxSize];
// The copy kept while the program runs (KeepRescue): its name and bytes.
char KeptName[80 + sizeof Suffix];
uint8_t KeptBytes[MapFileMaxSize];
int KeptSize = 0;

void Say(const char* text) {
  WriteStandardError(text, std::strlen(text));
}

// The rescue's name for the file the map was last loaded from or saved to.
void NameRescue() {
  std::string_view name = MapInFileName();
  if (name.empty()) name = "stdin";
  std::size_t length = name.size() < 80 ? name.size() : 80;
  std::memcpy(RescueName, name.data(), length);
  std::memcpy(RescueName + length, Suffix, sizeof Suffix);
}

// The keep point: the rescue copy written quietly whenever the edits differ
// from the copy kept last, and that copy taken away again once the map has
// no unsaved edits (a save, a reload), so that only edits that are nowhere
// else leave a rescue.
void KeepRescue() {
  MapBeforeLoad before;
  if (LoadUnderWay(before)) return;  // kept as it was until the load ends
  if (!MapEdited()) {
    if (KeptSize > 0) unlink(KeptName);
    KeptSize = 0;
    return;
  }
  NameRescue();
  int size = FormatMapGrid(Map, MinScore, 0, RescueBytes);
  if (size == KeptSize && std::strcmp(RescueName, KeptName) == 0 &&
      std::memcmp(RescueBytes, KeptBytes, static_cast<std::size_t>(size)) == 0)
    return;
  if (FileWriteCopy(RescueName, RescueBytes, size)) return;  // tried again at the next point
  std::memcpy(KeptName, RescueName, sizeof RescueName);
  std::memcpy(KeptBytes, RescueBytes, static_cast<std::size_t>(size));
  KeptSize = size;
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
  if (!edited) return;

  NameRescue();

  // The depth for the game's bots is asked at every save and never read
  // back, so the copy carries 0.
  int size = FormatMapGrid(*grid, minScore, 0, RescueBytes);
  const char* why = FileWriteCopy(RescueName, RescueBytes, size);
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
}  // namespace

void KeepUnsavedEditsAtEnd() {
  ResetMapFile();
  NoteMapInFile();
  AtProgramEnd(WriteRescue);
  KeptSize = 0;
  AtKeepPoint(KeepRescue);
}
