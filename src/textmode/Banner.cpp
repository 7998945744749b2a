#include "textmode/Banner.h"

#include "platform/Console.h"

void TypeLine(std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
  int n = static_cast<int>(text.size());
  CursorToColumn((80 - n) / 2, CurrentRow());
  for (char c : text) {
    WriteText(c);  // the console cannot fail: no error check follows
    ToneOn(500);
    WaitMs(5);
    ToneOff();
  }
  WriteLine();
}

void TypeTitle(std::string_view text) {
  SeedRandomFromClock();
  SetTextColour(RandomBelow(15) + 1);
  TypeLine(text);
  SetTextColour(White);
}
