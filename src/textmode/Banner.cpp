#include "textmode/Banner.h"

#include "map/MapModel.h"
#include "pc/TextScreen.h"

namespace {
constexpr int TypingToneHertz = 500;  // the beep behind each typed character
constexpr int TypingToneMs = 5;
}  // namespace

void TypeLine(std::string_view text) {
  if (text.size() > ShortTextLimit) text = text.substr(0, ShortTextLimit);
  int n = static_cast<int>(text.size());
  // Centred by truncating division; a text of 79 or more characters gives a
  // column off the screen, which leaves the cursor where it stands.
  CursorToColumn((TextColumns - n) / 2, CurrentRow());
  for (char c : text) {
    WriteText(c);  // the console cannot fail: no error check follows
    ToneOn(TypingToneHertz);
    WaitMs(TypingToneMs);
    ToneOff();
  }
  WriteLine();
}

void TypeTitle(std::string_view text) {
  SeedRandomFromClock();
  SetTextColour(Blue + RandomBelow(White));  // any colour but black: 1 to 15
  TypeLine(text);
  SetTextColour(White);
}
