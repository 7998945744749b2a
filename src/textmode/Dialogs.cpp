#include "textmode/Dialogs.h"

#include "keep/EndRescue.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/Surface.h"
#include "pc/System.h"
#include "pc/TextScreen.h"

// The console cannot fail (it is the window's, or the twin's, text screen),
// so its writes and reads are not followed by an error check; the file steps
// and the typed numbers stop the program on their own.

namespace {
// Reads a typed name, exactly as typed, into MapFileName. Where no one sees
// the standard streams, an empty name at the save prompt keeps the current
// one instead of naming them.
void ReadMapFileName(bool emptyKeepsName = false) {
  char typed[ShortTextLimit];
  int n = ReadLineText(typed, ShortTextLimit);
  if (n == 0 && emptyKeepsName && DesktopMode) return;
  NameMapFile(std::string_view(typed, static_cast<std::size_t>(n)));
}

// Graphics again, set up afresh for each dialog.
void EnterGraphics() {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
}
}  // namespace

void SaveDialog() {
  RestoreCrtMode();
  WriteLine("You are going to save file with following parameters:");
  WriteText("Starting count of points: ");
  WriteLine(static_cast<long>(CountPoints()));
  WriteText("Input minimal score to complete level [");
  WriteText(static_cast<long>(MinScore));
  WriteLine("]");
  MinScore = ReadLineInteger();
  WriteLine("Maximum wave-searching depth: (for level3 bots :)");
  int16_t waveDepth = ReadLineInteger();
  WriteLine("Where to save?");
  ReadMapFileName(true);
  WriteMapFile(waveDepth);
  EnterGraphics();
}

void OpenDialog() {
  RestoreCrtMode();
  ClearScreen();
  WriteLine("Input map name:");
  ReadMapFileName();
  EnterGraphics();
  KeepUnsavedEdits();  // the load replaces them
  LoadMap();
}
