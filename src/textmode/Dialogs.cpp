#include "textmode/Dialogs.h"

#include "editor/MapView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/RunError.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Graph.h"

namespace {
// Reads a typed name, exactly as typed, into MapFileName.
void ReadMapFileName() {
  char typed[255];
  int n = ReadLineText(typed, 255);
  CheckIo(SegDialogs, __LINE__);
  MapFileName.Assign(std::string_view(typed, static_cast<std::size_t>(n)));
}

// Graphics again, set up afresh for each dialog.
void EnterGraphics() {
  int16_t driver = 9, mode = 2;
  InitGraph(driver, mode, "");
}
}  // namespace

void SaveDialog() {
  RestoreCrtMode();
  WriteLine("You are going to save file with following parameters:");
  CheckIo(SegDialogs, __LINE__);
  WriteText("Starting count of points: ");
  CheckIo(SegDialogs, __LINE__);
  WriteLine(static_cast<long>(CountPoints()));
  CheckIo(SegDialogs, __LINE__);
  WriteText("Input minimal score to complete level [");
  CheckIo(SegDialogs, __LINE__);
  WriteText(static_cast<long>(MinScore));
  CheckIo(SegDialogs, __LINE__);
  WriteLine("]");
  CheckIo(SegDialogs, __LINE__);
  MinScore = ReadLineInteger();
  CheckIo(SegDialogs, __LINE__);
  WriteLine("Maximum wave-searching depth: (for level3 bots :)");
  CheckIo(SegDialogs, __LINE__);
  int16_t waveDepth = ReadLineInteger();
  CheckIo(SegDialogs, __LINE__);
  WriteLine("Where to save?");
  CheckIo(SegDialogs, __LINE__);
  ReadMapFileName();
  WriteMapFile(waveDepth);
  EnterGraphics();
  DrawScreen();
}

void OpenDialog() {
  RestoreCrtMode();
  ClearScreen();
  WriteLine("Input map name:");
  CheckIo(SegDialogs, __LINE__);
  ReadMapFileName();
  EnterGraphics();
  LoadMap();
  DrawScreen();
}
