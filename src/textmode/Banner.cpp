#include "textmode/Banner.h"

#include "map/RunError.h"
#include "platform/Console.h"
#include "platform/Files.h"

void TypeLine(std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
  int n = static_cast<int>(text.size());
  CursorToColumn((80 - n) / 2, CurrentRow());
  for (char c : text) {
    WriteText(c);
    CheckIo(SegBanner, __LINE__);
    ToneOn(500);
    WaitMs(5);
    ToneOff();
  }
  WriteLine();
  CheckIo(SegBanner, __LINE__);
}

void TypeTitle(std::string_view text) {
  SeedRandomFromClock();
  SetTextColour(RandomBelow(15) + 1);
  TypeLine(text);
  SetTextColour(15);
}
